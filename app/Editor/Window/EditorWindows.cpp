#include "app/Editor/Window/EditorWindows.h"

#include "Editor/Project/ProjectStore.h"
#include "Platform/files/TakeCompanions.h"
#include "Platform/foundation/Async.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Window/EditorWindowController.h"

#include <QApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace App {

namespace {

// The project's title as the library lists it; none when the project is not listed.
std::optional<std::string> projectTitle(const Editor::ProjectStore& store, const std::string& projectId) {
    for (const auto& item : store.projects())
        if (item.id == projectId) return item.title;
    return std::nullopt;
}

} // namespace

struct EditorWindows::Entry {
    std::optional<std::string> projectId;
    // A rename that arrived while the window was still opening: its title may have been read before it.
    std::optional<std::string> renamedTo;
    std::unique_ptr<EditorWindowController> controller; // none while the recording loads
    std::vector<std::function<void()>> closed;
    // Closed before it opened: the window is never shown.
    bool closedWhileOpening = false;
};

EditorWindows::EditorWindows(QObject* parent) : QObject(parent) {}

EditorWindows::~EditorWindows() = default;

EditorWindows& EditorWindows::shared() {
    static EditorWindows* windows = [] {
        auto* made = new EditorWindows(qApp);
        // The windows go as the main loop ends, while the application object is whole. Left to go with it as its
        // children, they would go after its widget side had gone, and a window's control that held the keyboard
        // focus then reported the change to an application no longer there (a crash on every quit).
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, made, [made] {
            auto closing = std::move(made->entries_); // a window going finds no entry of its own to remove
            made->entries_.clear();
        });
        return made;
    }();
    return *windows;
}

EditorWindows::Entry* EditorWindows::entryFor(const std::string& projectId) {
    for (auto& [serial, entry] : entries_)
        if (entry->projectId == projectId) return entry.get();
    return nullptr;
}

EditorWindowController* EditorWindows::window(const std::string& projectId) const {
    for (const auto& [serial, entry] : entries_)
        if (entry->projectId == projectId) return entry->controller.get();
    return nullptr;
}

bool EditorWindows::present(const std::string& projectId) {
    EditorWindowController* shown = window(projectId);
    if (!shown || shown->isClosing()) return false;
    shown->raise();
    return true;
}

void EditorWindows::retitle(const std::string& projectId, const std::string& title) {
    Entry* entry = entryFor(projectId);
    if (!entry) return;
    if (entry->controller) {
        entry->controller->viewModel().rename(title);
    } else {
        entry->renamedTo = title;
    }
}

QCoro::Task<void> EditorWindows::closeProject(std::string projectId) {
    Entry* entry = entryFor(projectId);
    if (!entry) co_return;
    // Finished when the window's close sequence has ended, or cancelled (which also ends the wait) when the entry goes
    // without one, as the application quits.
    auto ended = std::make_shared<QPromise<void>>();
    ended->start();
    QFuture<void> closing = ended->future();
    entry->closed.push_back([ended] { ended->finish(); });
    ended.reset(); // the entry holds it now
    if (entry->controller)
        entry->controller->close();
    else
        entry->closedWhileOpening = true;
    co_await closing;
}

std::vector<EditorWindowController*> EditorWindows::windows() const {
    std::vector<EditorWindowController*> result;
    for (const auto& [serial, entry] : entries_)
        if (entry->controller) result.push_back(entry->controller.get());
    return result;
}

void EditorWindows::open(EditorFixture fixture, QString title, Options options, std::function<void()> closed) {
    if (fixture.projectId) {
        if (Entry* open = entryFor(*fixture.projectId)) {
            if (closed) open->closed.push_back(std::move(closed));
            present(*fixture.projectId);
            return;
        }
    }
    const uint64_t serial = ++serial_;
    auto entry = std::make_unique<Entry>();
    entry->projectId = fixture.projectId;
    if (closed) entry->closed.push_back(std::move(closed));
    entries_[serial] = std::move(entry);
    runDetached(
        openWindow(QPointer<EditorWindows>(this), serial, std::move(fixture), std::move(title), std::move(options)));
}

QCoro::Task<std::unique_ptr<EditorViewModel>> EditorWindows::makeViewModel(EditorFixture fixture, Options options) {
    // The size, the facecam beside the video and the store (which tidies its folder when made) ask the disk: the
    // pool does.
    struct Probed {
        std::optional<std::int64_t> byteSize;
        bool hasFacecam = false;
        std::optional<Editor::ProjectStore> store;
        std::optional<std::string> title;
    };
    auto probe = [fixture, folder = options.projectsDirectory] {
        Probed result;
        std::error_code error;
        auto size = std::filesystem::file_size(fixture.screenVideoURL(), error);
        if (!error) result.byteSize = static_cast<std::int64_t>(size);
        const auto facecam =
            Platform::TakeCompanions::beside(fixture.screenVideoURL(), Platform::takeCompanions.facecam);
        result.hasFacecam = std::filesystem::is_regular_file(facecam, error);
        if (folder) {
            try {
                result.store.emplace(*folder);
                if (fixture.projectId) result.title = projectTitle(*result.store, *fixture.projectId);
            } catch (const std::exception& failure) {
                // The editor opens all the same; its edits are then not saved, and the log says why.
                qCWarning(appEditorLog, "the project store at %s cannot be opened: %s", folder->c_str(),
                          failure.what());
            }
        }
        return result;
    };
    auto probing = Platform::runInPool(std::move(probe));
    Probed probed = co_await std::move(probing);
    auto byteSize = probed.byteSize;
    auto hasFacecam = probed.hasFacecam;
    EditorWindowOpening opening;
    opening.screenVideo = fixture.screenVideoURL();
    // The name the editor shows (header, share panel, window, proposed file): a project's title as the library shows
    // and renames it, whatever its recording's file is called; a recording's file name otherwise.
    opening.sourceName = probed.title.value_or(fixture.descriptor.sourceName);
    opening.projectId = fixture.projectId;
    opening.initialCursorVisible = fixture.initialCursorVisible;
    opening.initialHighlightClicks = fixture.initialHighlightClicks;
    opening.sourceByteSize = byteSize;
    opening.hasFacecam = hasFacecam;
    auto micStatus = options.micStatus ? options.micStatus : std::optional(fixture.descriptor.micAudioStatus);
    auto making = EditorViewModel::make(std::move(opening), options.phase, micStatus, 0, false, std::move(probed.store),
                                        options.startsVoiceCleanup);
    auto model = co_await std::move(making);
    co_return model;
}

QCoro::Task<void> EditorWindows::openWindow(QPointer<EditorWindows> self, uint64_t serial, EditorFixture fixture,
                                            QString title, Options options) {
    auto making = makeViewModel(fixture, options);
    std::unique_ptr<EditorViewModel> model = co_await std::move(making);
    if (!self || !self->entries_.count(serial)) co_return;
    if (self->entries_[serial]->closedWhileOpening) {
        self->closedWindow(serial);
        co_return;
    }
    if (auto renamed = self->entries_[serial]->renamedTo) model->rename(*renamed);
    // A project's window carries the name its editor shows: the project's title as the library has it now.
    if (fixture.projectId) title = EditorWindowController::projectTitle(model->sourceName());
    EditorWindowController::Reopen reopen = [fixture, options] { return makeViewModel(fixture, options); };
    auto onClose = [self, serial] {
        if (self) self->closedWindow(serial);
    };
    auto controller =
        std::make_unique<EditorWindowController>(std::move(model), title, std::move(onClose), std::move(reopen));
    EditorWindowController* shown = controller.get();
    self->entries_[serial]->controller = std::move(controller);
    shown->raise();
    emit self->windowOpened(shown);
}

void EditorWindows::closedWindow(uint64_t serial) {
    auto found = entries_.find(serial);
    if (found == entries_.end()) return;
    std::unique_ptr<Entry> entry = std::move(found->second);
    entries_.erase(found);
    for (auto& closed : entry->closed)
        if (closed) closed();
    emit windowClosed();
    // The controller is inside its own close sequence's last step: it goes once that has returned.
    if (entry->controller) entry->controller.release()->deleteLater();
}

} // namespace App
