#include "Editor/Session/EditorOpening.h"

#include "Editor/Foundation/EditorLog.h"
#include "Editor/Foundation/RawValueEnum.h"
#include "Editor/Media/MultiSourceComposition.h"
#include "Editor/TimelineEdits/AutoZoomAnalysis.h"
#include "Editor/TimelineEdits/AutoZoomTelemetryProblem.h"
#include "Platform/foundation/Async.h"
#include "Platform/media/pictures/PictureTooLarge.h"

#include <exception>
#include <string>

namespace Editor {

namespace {

// Why the recording could not be opened or its zooms generated, for the window that says so: a sentence for the user
// where the reason is one they can act on (a picture too large to take), else nothing. None when it loaded.
struct LoadFailure {
    std::optional<std::string> reason;
};

LoadFailure loadFailure(const std::exception& error) {
    if (const auto* oversize = dynamic_cast<const Platform::PictureTooLarge*>(&error))
        return LoadFailure{oversize->what()};
    return LoadFailure{};
}

QCoro::Task<std::optional<LoadFailure>> loadRecording(EditorCoordinator* coordinator, std::filesystem::path screenVideo,
                                                      EditorLoadPhase phase) {
    try {
        auto loading = coordinator->load(screenVideo);
        EditorCoordinator::Recording recording = co_await std::move(loading);
        if (phase != EditorLoadPhase::analyzing) {
            // The pointer track of a take of hours is tens of megabytes, and its zooms as many clicks: both are read
            // and made on the pool, so that no window waits.
            auto preparing =
                AutoZoomTelemetry::prepareInPool(screenVideo, recording.duration, AutoZoomAnalysis::openingPreset);
            AutoZoomTelemetry telemetry = co_await std::move(preparing);
            coordinator->zooms().generateAutoZooms(rawValue(AutoZoomAnalysis::openingPreset), telemetry);
        }
    } catch (const std::exception& error) {
        qCWarning(editorLog, "the editor cannot open %s: %s", screenVideo.c_str(), error.what());
        co_return loadFailure(error);
    }
    co_return std::nullopt;
}

// What failed to build the preview, for the user, unless it is the recording: the multi-source build names the
// added clip or audio file it could not use; anything else is the edit that could not be laid out.
std::optional<std::string> playbackFailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const MultiSourceComposition::Failure& error) {
        using Kind = MultiSourceComposition::Failure::Kind;
        if (error.kind() == Kind::missingRecording || error.kind() == Kind::unreadableRecording) return std::nullopt;
        return error.what();
    } catch (const std::exception& error) {
        return std::string("The edit can't be laid out for playing (") + error.what() + ").";
    }
}

} // namespace

QCoro::Task<std::optional<EditorOpening>> openEditor(EditorOpening::Request request, EditorLoadPhase phase,
                                                     std::optional<ProjectStore> store,
                                                     std::function<void(EditorCoordinator&)> edit) {
    if (phase == EditorLoadPhase::failed) co_return std::nullopt;
    EditorOpening opening;
    opening.coordinator = std::make_unique<EditorCoordinator>();
    auto loading = loadRecording(opening.coordinator.get(), request.screenVideo, phase);
    std::optional<LoadFailure> failed = co_await std::move(loading);
    if (failed && !failed->reason) co_return std::nullopt;
    if (failed) {
        opening.coordinator.reset();
        opening.recordingFailure = failed->reason;
        co_return std::move(opening);
    }

    if (request.initialCursorVisible) {
        opening.coordinator->look().applyInitialCursorDefaults(*request.initialCursorVisible,
                                                               request.initialHighlightClicks.value_or(false));
    }
    if (request.projectId && store) {
        // The document is read under the store's lock, which another process may hold: on the pool.
        auto job = [store = *store, id = *request.projectId] { return store.editorState(id); };
        auto reading = Platform::runInPool(std::move(job));
        std::optional<ProjectEditorState> stored = co_await std::move(reading);
        if (stored) {
            auto restoring = opening.coordinator->restore(std::move(*stored));
            co_await std::move(restoring);
        }
        opening.autosave = std::make_unique<EditorAutosave>(*store, *request.projectId, opening.coordinator.get(),
                                                            editorAutosaveDebounce);
        opening.autosave->markOpened();
        auto recovering = opening.coordinator->voiceover().recoverInterruptedTakes();
        opening.recovery = co_await std::move(recovering);
        if (!opening.recovery.markersToRemove.empty()) {
            EditorAutosave* autosave = opening.autosave.get();
            auto save = [autosave] { return autosave->flush(); };
            auto removing = VoiceoverTakes::removeMarkersOnceSaved(save, opening.recovery.markersToRemove);
            co_await std::move(removing);
        }
    }
    if (edit) edit(*opening.coordinator);
    try {
        auto making = opening.coordinator->preview().makePlaybackItem(true);
        opening.playback = co_await std::move(making);
    } catch (const std::exception& error) {
        qCWarning(editorLog, "the editor has no playback for %s: %s", request.screenVideo.c_str(), error.what());
        opening.playbackFailure = playbackFailureText(std::current_exception());
        if (!opening.playbackFailure) co_return std::nullopt;
    }
    co_return std::move(opening);
}

} // namespace Editor
