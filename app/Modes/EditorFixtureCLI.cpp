#include "app/Modes/EditorFixtureCLI.h"

#include "Editor/TimelineEdits/AutoZoomAnalysis.h"
#include "Platform/files/FileWriting.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/Json.h"
#include "app/Editor/Window/EditorFixture.h"
#include "app/Modes/DeveloperMode.h"
#include "app/Modes/DeveloperModeArguments.h"
#include "app/Modes/EditorCLISupport.h"
#include "app/Modes/EditorFixtureMovies.h"
#include "app/Modes/EditorFixtureTelemetry.h"
#include "app/Modes/FixtureAuthoringError.h"
#include "app/Modes/ModeApplication.h"

#include <QGuiApplication>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <clocale>
#include <cstdio>
#include <memory>

namespace App {
namespace {

void printAuthorLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

Platform::json descriptor(int autoZoomCount) {
    return {{"sourceName", EditorFixtureCLI::sourceName},
            {"screenVideo", EditorFixtureCLI::screenVideoName},
            {"cursorTelemetry", EditorFixtureCLI::cursorTelemetryName},
            {"facecam", EditorFixtureCLI::facecamName},
            {"facecamOffsetMs", 0},
            {"micAudioStatus", "audible"},
            {"durationSeconds", EditorFixtureCLI::nominalDurationSeconds},
            {"expectedAutoZoomCount", autoZoomCount}};
}

QCoro::Task<void> inPool(std::function<void()> job) {
    auto running = Platform::runInPool(std::move(job));
    co_await std::move(running);
}

// The analysis the editor makes of the screen video; any failure of it is the fixture's `analysisFailed`.
QCoro::Task<Editor::AutoZoomAnalysis::Result> analysis(std::filesystem::path screenVideo) {
    std::optional<Editor::AutoZoomAnalysis::Result> result;
    try {
        auto analysing = Editor::AutoZoomAnalysis::analyzeRecording(screenVideo);
        result = co_await std::move(analysing);
    } catch (const std::exception&) {
    }
    if (!result) throw FixtureAuthoringError(FixtureAuthoringError::Kind::analysisFailed);
    co_return *result;
}

QCoro::Task<int> authorReporting(std::filesystem::path folder) {
    std::string failure;
    try {
        auto authoring = EditorFixtureCLI::author(folder, printAuthorLine);
        co_await std::move(authoring);
        co_return 0;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    std::fprintf(stderr, "author-e1-fixture failed: %s\n", failure.c_str());
    co_return 1;
}

} // namespace

bool EditorFixtureCLI::shouldRun(const std::vector<std::string>& arguments) { return claimsWord(arguments, word); }

int EditorFixtureCLI::run(const std::vector<std::string>& arguments) {
    std::optional<std::string> argument = DeveloperModeArguments::folderArgument(arguments);
    std::filesystem::path folder =
        argument ? DeveloperModeArguments::absoluteFolder(*argument) : EditorFixture::committedBundleDirectory();
    // Text is drawn through Qt's fonts, which need a GUI application; with no window to show, the offscreen platform
    // serves, display or not.
    const auto application = ModeApplication::make(ModeApplication::Kind::gui, ModeApplication::Screen::offscreen);
    std::function<QCoro::Task<int>()> work = [folder] { return authorReporting(folder); };
    return EditorCLISupport::runOnAppLoop(std::move(work));
}

QCoro::Task<EditorFixtureCLI::Analysis> EditorFixtureCLI::author(std::filesystem::path folder, Progress progress) {
    namespace Movies = EditorFixtureMovies;
    std::filesystem::create_directories(folder);
    std::filesystem::path screenVideo = folder / screenVideoName;
    std::filesystem::path facecam = folder / facecamName;
    std::filesystem::path telemetry = folder / cursorTelemetryName;
    std::filesystem::path descriptorFile = folder / descriptorName;

    progress(fmt::format("author-e1-fixture: writing screen video {}x{} {:.1f}s @{}fps (BT.709)…", Movies::screenWidth,
                         Movies::screenHeight, nominalDurationSeconds, Movies::frameRate));
    auto writingScreen = inPool([screenVideo] { Movies::writeScreenVideo(screenVideo); });
    co_await std::move(writingScreen);

    progress(fmt::format("author-e1-fixture: writing facecam {}x{}…", Movies::facecamSize, Movies::facecamSize));
    auto writingFacecam = inPool([facecam] { Movies::writeFacecamVideo(facecam); });
    co_await std::move(writingFacecam);

    progress("author-e1-fixture: writing cursor telemetry…");
    auto writingTelemetry = inPool([telemetry] { EditorFixtureTelemetry::write(telemetry); });
    co_await std::move(writingTelemetry);

    auto analysing = analysis(screenVideo);
    Editor::AutoZoomAnalysis::Result result = co_await std::move(analysing);
    progress(fmt::format("author-e1-fixture: AutoZoomGenerator yields {} region(s) (duration {:.2f}s)",
                         result.zoomCount, result.duration));

    std::string document = Platform::dumpDocument(descriptor(result.zoomCount));
    auto writingDescriptor =
        inPool([descriptorFile, document] { Platform::writeAtomically(descriptorFile, document); });
    co_await std::move(writingDescriptor);
    progress("author-e1-fixture: wrote " + descriptorFile.string());
    progress("author-e1-fixture: done → " + folder.string());
    co_return Analysis{result.duration, result.zoomCount};
}

} // namespace App
