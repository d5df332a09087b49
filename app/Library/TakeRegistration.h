#pragma once

// A finished or interrupted take becomes a project of the store. The store's files are written on a pool thread.
//
// A registration that fails loses nothing: the take's files stay where the capture wrote them, and the take gets
// its recovery marker back, so the next launch's sweep registers it. The caller tells the user where the file is.

#include "CaptureEngine/Coordinator/RecordingArtifacts.h"
#include "CaptureEngine/Movie/CaptureInterrupted.h"
#include "Editor/Project/ProjectStore.h"
#include "Editor/Project/RecordingHandoff.h"
#include "app/Common/ProjectLibraryToast.h"

#include <QCoroTask>

#include <optional>
#include <string>

namespace App::TakeRegistration {

struct Result {
    std::string projectId;
    std::string title;
    // What the store holds for the project afterwards, or what the take itself gave when the store holds nothing.
    Editor::RecordingHandoffFields recording;
    std::optional<std::string> failure; // the store's error; nothing when the project was created
};

// The take's files as the editor's hand-off record: the source name is the screen movie's name without extension.
Editor::RecordingHandoffFields handoff(const CaptureEngine::RecordingArtifacts& artifacts);

// "the system reclaimed disk space" or "recording stopped unexpectedly".
std::string interruptedCauseText(CaptureEngine::FailureCause cause);

// The library's notice of a take interrupted by `cause`, registered as `projectId`, `clock` long ("4:32").
ProjectLibraryToast interruptedToast(CaptureEngine::FailureCause cause, const std::string& projectId,
                                     const std::string& clock);

// The alert of a take that could not be registered: where its file is.
std::string unregisteredMessage(const Editor::RecordingHandoffFields& recording);

// Creates the project under a new id with the current date, on a pool thread; never throws.
QCoro::Task<Result> registerTake(Editor::ProjectStore store, CaptureEngine::RecordingArtifacts artifacts,
                                 std::optional<std::string> interruptedCause);

} // namespace App::TakeRegistration
