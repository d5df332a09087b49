#pragma once

// What the two facecam proofs ("facecam-contention", "facecam-bubble-proof") share: their take request, the text of
// a take's outcome, the stand-in for an on-screen camera preview, whether a camera can be used at all, and waits
// that keep the main loop turning.
//
// The proofs run as coroutines on the main thread, where the capture engine's coordinator lives; whatever blocks
// (opening the camera through the broker, the ffprobe and ffmpeg tools) runs on the pool.

#include "CaptureEngine/Coordinator/RecordingCoordinator.h"
#include "Platform/files/FileWriting.h"

#include <QCoroTask>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace CaptureEngine {
class CameraConsumerToken;
class CameraSessionBroker;
} // namespace CaptureEngine

namespace App {
class CameraPreviewFeed;
}

namespace App::FacecamProofSupport {

using Outcome = CaptureEngine::RecordingCoordinator::Outcome;

// A take of the main display: no area, window, microphone or system audio, the engine's frame rate, native size.
CaptureEngine::RecordingCoordinator::Request takeRequest(std::filesystem::path video, double seconds, bool facecam,
                                                         bool telemetry);

// The outcome's case with its payload: "completed(screenVideo: …, facecam: …, facecamOffsetMs: …)",
// "sessionFailed(reason: …, cause: …)", "failedToStart(reason: …)", "discarded".
std::string describe(const Outcome& outcome);

// "<stem>.facecam.mov" beside the screen movie.
std::filesystem::path facecamMovie(const std::filesystem::path& video);

// Why a camera cannot be used for a proof, or nothing when one can: the first camera is refused to this user, or
// there is none.
enum class CameraAvailability { available, notAuthorized, noCamera };
CameraAvailability cameraAvailability();

// One on-screen camera preview as the proofs play it: a preview token (none when the broker refused one) and the
// preview's picture, connected to the shared session. Made and dropped on the main thread.
struct PreviewConsumer {
    std::shared_ptr<CaptureEngine::CameraConsumerToken> token;
    std::shared_ptr<CameraPreviewFeed> layer;
};
// Asks the broker for a preview token on the pool (a refusal gives none, without a message).
QCoro::Task<std::shared_ptr<CaptureEngine::CameraConsumerToken>>
attachToken(CaptureEngine::CameraSessionBroker* broker);
// A token, then a picture connected to the session (also without a token).
QCoro::Task<PreviewConsumer> attachPreviewConsumer(CaptureEngine::CameraSessionBroker* broker);
// Disconnects the picture, then gives the token back.
void detach(CaptureEngine::CameraSessionBroker& broker, PreviewConsumer& consumer);

QCoro::Task<void> wait(double seconds);
void removeQuietly(const std::filesystem::path& file);

// The file a proof leaves in every work folder it makes or empties: a later run may empty that folder again.
inline constexpr const char* ownFolderMark = ".pallimor-proof";

// A "--dir" the proofs may not use: something other than a folder, or a folder holding what no proof made. The
// modes end with its text and `folderRefusedStatus` (EX_USAGE).
inline constexpr int folderRefusedStatus = 64;
class FolderRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder a proof's takes go into, held open: `path` names it to the user, and the takes are written through
// `written()`, the held folder itself, so that a folder renamed or swapped for another (or a link) once it was checked
// and emptied receives no take by its old name.
struct WorkFolder {
    std::filesystem::path path;
    Platform::UniqueFd fd;

    // "/proc/<this process>/fd/<fd>": a path that reaches the held folder whatever has become of `path`, for this
    // process and for the tools it starts to read the takes (to whom "/proc/self" would be themselves).
    std::filesystem::path written() const;
};

// The folder a proof's takes go into, marked as the proofs' own. The one given ("--dir") is made when missing,
// emptied (subfolders too) when it carries the mark, and used as it is when empty; any other folder, anything that
// is not a folder (a link to one included), and a folder another user owns or may change (the user's own group aside),
// is refused with FolderRefused and left untouched: a mistyped "--dir ~/Documents" must not cost the user a file, and
// a folder someone else can rename or fill must not steer the emptying elsewhere. The folder is opened once and emptied
// through that descriptor, never by its path. Without "--dir", a fresh folder "<word>-<random>" in the temporary folder
// that only this user can enter, whose path is printed on standard output (a fixed name in the shared temporary folder
// could be a folder, or a link, another user made first). Throws FileError when the folder or its mark cannot be made.
WorkFolder workFolder(const std::optional<std::filesystem::path>& given, const std::string& word);

} // namespace App::FacecamProofSupport
