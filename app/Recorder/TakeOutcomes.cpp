#include "app/Recorder/TakeOutcomes.h"

#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/foundation/Async.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"
#include "app/Common/Preferences.h"
#include "app/Library/TakeRegistration.h"

namespace App {

using CaptureEngine::RecordingCoordinator;

TakeOutcomes::TakeOutcomes(std::shared_ptr<RecorderWindows> surfaces, const Preferences& preferences,
                           std::optional<std::filesystem::path> projectsDirectory, QObject* parent)
    : QObject(parent), surfaces_(std::move(surfaces)), preferences_(preferences),
      projectsDirectory_(std::move(projectsDirectory)) {}

const Editor::ProjectStore& TakeOutcomes::projectStore() {
    if (!projectStore_)
        projectStore_.emplace(projectsDirectory_ ? *projectsDirectory_
                                                 : PallimorCloud::PallimorConfig::projectsDirectory());
    return *projectStore_;
}

void TakeOutcomes::handle(const RecordingCoordinator::Outcome& outcome) {
    QPointer<TakeOutcomes> self(this);
    if (const auto* completed = outcome.as<RecordingCoordinator::Outcome::Completed>()) {
        ++settling_;
        runDetached(registerAndOpen(self, projectStore(), completed->artifacts));
    } else if (const auto* failed = outcome.as<RecordingCoordinator::Outcome::SessionFailed>()) {
        ++settling_;
        runDetached(registerInterrupted(self, projectStore(), failed->cause, failed->salvaged));
    } else if (const auto* refused = outcome.as<RecordingCoordinator::Outcome::FailedToStart>()) {
        qCWarning(appRecorderLog, "the take could not start: %s", refused->reason.c_str());
        if (quitting_) {
            emit takeHandled();
            return;
        }
        runDetached(alertThenHandled(self, surfaces_, {"Couldn't start recording", refused->reason, {"OK"}, false}));
    } else {
        emit takeHandled();
    }
}

QCoro::Task<void> TakeOutcomes::registerAndOpen(QPointer<TakeOutcomes> self, Editor::ProjectStore store,
                                                CaptureEngine::RecordingArtifacts artifacts) {
    auto registering = TakeRegistration::registerTake(store, artifacts, std::nullopt);
    TakeRegistration::Result result = co_await std::move(registering);
    if (!self) co_return;
    self->settle();
    if (self->quitting_) {
        if (result.failure)
            qCWarning(appRecorderLog, "the take was not added to the projects: %s", result.failure->c_str());
        emit self->takeHandled();
        co_return;
    }
    if (result.failure) {
        qCWarning(appRecorderLog, "the take was not added to the projects (its editor opens anyway): %s",
                  result.failure->c_str());
        std::shared_ptr<RecorderWindows> surfaces = self->surfaces_;
        auto alerting = surfaces->runAlert({"Couldn't add the recording to your projects",
                                            TakeRegistration::unregisteredMessage(result.recording),
                                            {"OK"},
                                            false});
        co_await std::move(alerting);
        if (!self) co_return;
    }
    self->onProjectsChanged();
    self->openEditor(result.recording, result.projectId);
    emit self->takeHandled();
}

QCoro::Task<void> TakeOutcomes::registerInterrupted(QPointer<TakeOutcomes> self, Editor::ProjectStore store,
                                                    CaptureEngine::FailureCause cause,
                                                    CaptureEngine::RecordingArtifacts salvaged) {
    auto registering = TakeRegistration::registerTake(store, salvaged, TakeRegistration::interruptedCauseText(cause));
    TakeRegistration::Result result = co_await std::move(registering);
    if (!self) co_return;
    self->settle();
    self->onProjectsChanged();
    if (result.failure)
        qCWarning(appRecorderLog, "the interrupted take was not added to the projects: %s", result.failure->c_str());
    if (self->quitting_) {
        emit self->takeHandled();
        co_return;
    }
    if (result.failure) {
        // No notice may point at a project that does not exist: the user is told where the file is instead.
        std::shared_ptr<RecorderWindows> surfaces = self->surfaces_;
        auto alerting = surfaces->runAlert(
            {"Recording interrupted", TakeRegistration::unregisteredMessage(result.recording), {"OK"}, false});
        co_await std::move(alerting);
        if (self) emit self->takeHandled();
        co_return;
    }
    auto measuring = CaptureEngine::CaptureInterruptedModel::make(cause, salvaged.screenVideo, std::nullopt);
    CaptureEngine::CaptureInterruptedModel interrupted = co_await std::move(measuring);
    if (!self) co_return;
    self->onInterrupted(TakeRegistration::interruptedToast(cause, result.projectId, interrupted.clock()));
    emit self->takeHandled();
}

void TakeOutcomes::settle() {
    --settling_;
    emit takeSettled();
}

void TakeOutcomes::openEditor(const Editor::RecordingHandoffFields& recording, const std::string& projectId) {
    EditorOpenRequest request;
    request.recording = recording;
    request.projectId = projectId;
    const std::string name = std::filesystem::path(recording.screenVideoPath).stem().string();
    request.windowTitle = "Pallimor \u2014 " + name;
    // As they are now, as a take's start reads its settings: the Settings window switches them through a store of its
    // own, and a switch turned there since the application started is the one the person expects to see.
    const Preferences now(preferences_.defaults());
    request.initialCursorVisible = now.showCursor();
    request.initialHighlightClicks = now.highlightClicks();
    const uint64_t window = ++editorSerial_;
    openEditors_.insert(window);
    QPointer<TakeOutcomes> self(this);
    surfaces_->openEditor(request, [self, window] {
        if (!self || !self->openEditors_.erase(window)) return;
        self->onShowLibrary();
    });
    emit editorOpenRequested(QString::fromStdString(projectId));
}

QCoro::Task<void> TakeOutcomes::alertThenHandled(QPointer<TakeOutcomes> self, std::shared_ptr<RecorderWindows> surfaces,
                                                 RecorderAlert alert) {
    auto alerting = surfaces->runAlert(std::move(alert));
    co_await std::move(alerting);
    if (self) emit self->takeHandled();
}

void TakeOutcomes::openProject(const std::string& projectId) {
    runDetached(openStoredProject(QPointer<TakeOutcomes>(this), projectStore(), projectId));
}

QCoro::Task<void> TakeOutcomes::openStoredProject(QPointer<TakeOutcomes> self, Editor::ProjectStore store,
                                                  std::string projectId) {
    // The store's folder lock is held by pool jobs across whole writes: only a pool job may wait for it.
    auto job = [store, projectId] { return store.recording(projectId); };
    auto reading = Platform::runInPool(std::move(job));
    std::optional<Editor::RecordingHandoffFields> recording = co_await std::move(reading);
    if (self && recording) self->openEditor(*recording, projectId);
}

} // namespace App
