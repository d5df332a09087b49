#include "app/Modes/OpenEditorCLI.h"

#include "Platform/foundation/Async.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Common/Detached.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Window/EditorWindowController.h"
#include "app/Editor/Window/EditorWindows.h"
#include "app/Modes/DeveloperMode.h"
#include "app/Modes/ModeApplication.h"
#include "app/Modes/TaskRunner.h"
#include "app/Shell/StatusMenu.h"
#include "app/Shell/StatusMenuKeys.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDir>
#include <QEventLoop>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace App {

namespace {

namespace fs = std::filesystem;

void sayLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void complain(const std::string& text) {
    std::fputs(("open-editor: " + text + "\n").c_str(), stderr);
    std::fflush(stderr);
}

std::optional<double> readNumber(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    char* end = nullptr;
    errno = 0;
    double value = strtod_l(text.c_str(), &end, c);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

std::string expandTilde(const std::string& path) {
    if (path == "~" || path.rfind("~/", 0) == 0) return QDir::homePath().toStdString() + path.substr(1);
    return path;
}

EditorFixture plainRecording(const fs::path& file) {
    EditorFixture fixture;
    fixture.descriptor = EditorFixtureDescriptor::forPlainRecording(file);
    fixture.directory = file.parent_path();
    return fixture;
}

EditorFixture fromFolder(const fs::path& folder) {
    std::error_code error;
    if (fs::exists(folder / EditorFixture::descriptorName, error)) return EditorFixture::readBlocking(folder);
    std::vector<fs::path> movies;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".mp4") movies.push_back(entry.path());
    }
    std::stable_sort(movies.begin(), movies.end(),
                     [](const fs::path& a, const fs::path& b) { return a.string() < b.string(); });
    if (movies.empty()) throw OpenEditorCLI::ResolveError::noScreenVideo(folder.string());
    if (movies.size() > 1) {
        std::vector<std::string> names;
        for (const auto& movie : movies) names.push_back(movie.filename().string());
        throw OpenEditorCLI::ResolveError::ambiguous(names);
    }
    return plainRecording(movies.front());
}

// A private copy of the committed fixture, so that no edit touches the committed files.
OpenEditorCLI::Resolved copyCommittedFixture(const fs::path& temporaryFolder) {
    const fs::path committed = EditorFixture::committedBundleDirectory();
    EditorFixture::readBlocking(committed); // a missing or undecodable descriptor ends here, before any copy
    const fs::path copy = temporaryFolder / ("pallimor-open-editor-" + Platform::newUuidString());
    fs::create_directory(copy);
    // It holds media: only the user may read it.
    fs::permissions(copy, fs::perms::owner_all);
    OpenEditorCLI::Resolved resolved;
    resolved.madeFolder = copy;
    try {
        fs::copy(committed, copy, fs::copy_options::recursive);
        resolved.fixture = EditorFixture::readBlocking(copy);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(copy, ignored);
        throw;
    }
    return resolved;
}

// Sleeps `seconds` in steps a timer can hold.
QCoro::Task<void> sleepSeconds(double seconds) {
    constexpr double longestStep = 86'400;
    while (seconds > 0) {
        const double step = std::min(seconds, longestStep);
        auto sleeping = QCoro::sleepFor(std::chrono::milliseconds(static_cast<int64_t>(step * 1000)));
        co_await std::move(sleeping);
        seconds -= step;
    }
}

struct Run {
    std::unique_ptr<EditorWindowController> controller;
    QEventLoop loop;
};

QCoro::Task<void> openWindow(Run* run, EditorFixture fixture, bool silent, std::optional<double> duration) {
    EditorWindows::Options options;
    options.micStatus = silent ? std::optional(MicAudioStatus::silent) : std::nullopt;
    auto making = EditorWindows::makeViewModel(fixture, options);
    std::unique_ptr<EditorViewModel> model = co_await std::move(making);
    if (model->phase() == Editor::EditorLoadPhase::failed) {
        sayLine("open-editor: recording failed to load \u2014 showing the honest edge.");
    } else {
        auto* coordinator = model->coordinator();
        char duration[64];
        std::snprintf(duration, sizeof duration, "%.2f", coordinator ? coordinator->timeline().outputDuration() : 0.0);
        const int zooms =
            coordinator && model->phase() == Editor::EditorLoadPhase::ready ? coordinator->zooms().autoZoomCount() : 0;
        sayLine(std::string("open-editor: loaded. duration ") + duration + "s, auto-zooms " + std::to_string(zooms) +
                ". Window is live \u2014 close it to exit.");
    }
    const QString title = QString::fromStdString("Pallimor \u2014 " + fixture.descriptor.sourceName);
    EditorWindowController::Reopen reopen = [fixture, options] {
        return EditorWindows::makeViewModel(fixture, options);
    };
    auto onClose = [run] { run->loop.quit(); };
    run->controller =
        std::make_unique<EditorWindowController>(std::move(model), title, std::move(onClose), std::move(reopen));
    EditorWindowController* controller = run->controller.get();
    controller->raise();
    if (!duration) co_return;
    QPointer<EditorWindowController> live(controller);
    auto sleeping = sleepSeconds(*duration);
    co_await std::move(sleeping);
    // A window the user closed first has ended the run already.
    if (!live || live->isClosing()) co_return;
    sayLine("open-editor: --duration elapsed, closing (smoke run).");
    live->close();
}

} // namespace

OpenEditorCLI::ResolveError::ResolveError(Kind kind, std::string text) : ErrorOf(std::move(text)), kind_(kind) {}

OpenEditorCLI::ResolveError OpenEditorCLI::ResolveError::notFound(const std::string& path) {
    return {Kind::notFound, "no such file or folder: " + path};
}

OpenEditorCLI::ResolveError OpenEditorCLI::ResolveError::noScreenVideo(const std::string& folder) {
    return {Kind::noScreenVideo, "no .mp4 screen recording found in " + folder};
}

OpenEditorCLI::ResolveError OpenEditorCLI::ResolveError::ambiguous(const std::vector<std::string>& names) {
    std::string text = "multiple recordings found \u2014 pass one directly:";
    for (const auto& name : names) text += "\n  " + name;
    return {Kind::ambiguous, text};
}

bool OpenEditorCLI::shouldRun(const std::vector<std::string>& arguments) { return claimsWord(arguments, word); }

bool OpenEditorCLI::isNumber(const std::string& text) { return readNumber(text).has_value(); }

OpenEditorCLI::Options OpenEditorCLI::parse(const std::vector<std::string>& arguments, std::string* refusal) {
    Options options;
    bool durationSeen = false;
    for (size_t i = 2; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--silent") options.silent = true;
        if (argument == "--duration" && !durationSeen) {
            durationSeen = true;
            if (i + 1 < arguments.size())
                if (auto value = readNumber(arguments[i + 1])) {
                    if (std::isfinite(*value) && *value >= 0 && *value <= longestDuration)
                        options.duration = *value;
                    else if (refusal)
                        *refusal = "--duration takes a number of seconds from 0 to 9000000000";
                }
        }
        if (!options.path && argument.rfind("--", 0) != 0 && !isNumber(argument)) options.path = argument;
    }
    return options;
}

OpenEditorCLI::Resolved OpenEditorCLI::resolve(const std::optional<std::string>& path,
                                               const fs::path& temporaryFolder) {
    if (!path) return copyCommittedFixture(temporaryFolder);
    const fs::path target = fs::absolute(expandTilde(*path));
    std::error_code error;
    const auto status = fs::status(target, error);
    if (error || !fs::exists(status)) throw ResolveError::notFound(target.string());
    Resolved resolved;
    resolved.fixture = fs::is_directory(status) ? fromFolder(target) : plainRecording(target);
    return resolved;
}

int OpenEditorCLI::run(const std::vector<std::string>& arguments) {
    std::string refusal;
    const Options options = parse(arguments, &refusal);
    if (!refusal.empty()) {
        complain(refusal);
        return 1;
    }
    const auto application = ModeApplication::make(ModeApplication::Kind::widgets);
    // Resolving reads (and may copy) files: the pool does it while the loop turns.
    const fs::path temporaryFolder = QDir::tempPath().toStdString();
    std::function<QCoro::Task<Resolved>()> resolving = [path = options.path, temporaryFolder] {
        auto job = [path, temporaryFolder] { return resolve(path, temporaryFolder); };
        return Platform::runInPool(std::move(job));
    };
    Resolved resolved;
    try {
        resolved = TaskRunner::runToEnd<Resolved>(std::move(resolving));
    } catch (const std::exception& error) {
        complain(error.what());
        return 1;
    }
    sayLine("open-editor: opening " + resolved.fixture.screenVideoURL().string());
    sayLine("open-editor: source '" + resolved.fixture.descriptor.sourceName + "', mic " +
            (options.silent ? "silent (banner ON)" : "audible"));
    {
        Run run;
        // Ctrl+Q quits as in the application: the window closes, its last edit saved, and the run ends with it. The
        // menu's other keys open windows this mode has not, and stay with the editor.
        auto rows = StatusMenu::rows(false, {});
        std::erase_if(rows, [](const StatusMenu::Row& row) { return row.action != StatusMenu::Action::quit; });
        StatusMenuKeys quitKey(std::move(rows), [&run](StatusMenu::Action) {
            if (run.controller && !run.controller->isClosing()) run.controller->close();
        });
        qApp->installEventFilter(&quitKey);
        runDetached(openWindow(&run, resolved.fixture, options.silent, options.duration));
        run.loop.exec();
        qApp->removeEventFilter(&quitKey);
        // The window's close sequence has ended; the controller may go.
    }
    if (resolved.madeFolder) {
        std::error_code ignored;
        fs::remove_all(*resolved.madeFolder, ignored);
    }
    return 0;
}

} // namespace App
