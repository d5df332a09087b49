#include "app/Library/TakeRegistration.h"

#include "CaptureEngine/Movie/RecoveryService.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/Iso8601.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Common/AppLog.h"

#include <chrono>

namespace App::TakeRegistration {
namespace {

// Gives the take its marker back and lets go of it at once: to the next sweep it is an interrupted take.
void keepForSweep(const std::filesystem::path& screenVideo) {
    try {
        auto lock =
            CaptureEngine::RecoveryService::writeMarker(screenVideo, CaptureEngine::RecoveryService::Marker::now());
        lock.release();
    } catch (const std::exception& error) {
        // The folder refuses even the marker: the file itself is still where the alert says.
        qCWarning(appLibraryLog, "take %s kept without a recovery marker: %s", screenVideo.c_str(), error.what());
    }
}

Result createProject(const Editor::ProjectStore& store, const CaptureEngine::RecordingArtifacts& artifacts,
                     const std::optional<std::string>& interruptedCause) {
    Result result;
    result.recording = handoff(artifacts);
    result.projectId = Platform::newUuidString();
    result.title = result.recording.sourceName.value_or("Recording");
    const std::string date = Platform::formatIso8601(std::chrono::system_clock::now());
    try {
        store.create(result.recording, result.projectId, result.title, date, date, interruptedCause);
        if (auto stored = store.recording(result.projectId)) result.recording = *stored;
    } catch (const std::exception& error) {
        result.failure = error.what();
        keepForSweep(artifacts.screenVideo);
    }
    return result;
}

} // namespace

Editor::RecordingHandoffFields handoff(const CaptureEngine::RecordingArtifacts& artifacts) {
    Editor::RecordingHandoffFields fields;
    fields.screenVideoPath = artifacts.screenVideo.string();
    if (artifacts.cursorTelemetry) fields.cursorTelemetryPath = artifacts.cursorTelemetry->string();
    if (artifacts.facecam) fields.facecamVideoPath = artifacts.facecam->string();
    if (artifacts.facecamOffsetMs) fields.facecamOffsetMs = *artifacts.facecamOffsetMs;
    fields.sourceName = artifacts.screenVideo.stem().string();
    return fields;
}

std::string interruptedCauseText(CaptureEngine::FailureCause cause) {
    return cause == CaptureEngine::FailureCause::diskSpace ? "the system reclaimed disk space"
                                                           : "recording stopped unexpectedly";
}

ProjectLibraryToast interruptedToast(CaptureEngine::FailureCause cause, const std::string& projectId,
                                     const std::string& clock) {
    const bool disk = cause == CaptureEngine::FailureCause::diskSpace;
    return {"Recording interrupted \u2014 saved everything up to " + clock,
            disk ? "The system reclaimed disk space and ended the capture. Every frame before that is safe on disk."
                 : "The capture ended before you stopped it. Every frame before that is safe on disk.",
            projectId, disk};
}

std::string unregisteredMessage(const Editor::RecordingHandoffFields& recording) {
    return "The recording is saved at " + recording.screenVideoPath +
           ". Pallimor will add it to your projects the next time it starts.";
}

QCoro::Task<Result> registerTake(Editor::ProjectStore store, CaptureEngine::RecordingArtifacts artifacts,
                                 std::optional<std::string> interruptedCause) {
    auto job = [store, artifacts, interruptedCause] { return createProject(store, artifacts, interruptedCause); };
    auto registering = Platform::runInPool(std::move(job));
    Result result = co_await std::move(registering);
    co_return result;
}

} // namespace App::TakeRegistration
