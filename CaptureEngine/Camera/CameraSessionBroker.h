#pragma once

#include "CaptureEngine/Camera/CameraConsumerToken.h"
#include "CaptureEngine/Camera/CameraFrameFanOut.h"
#include "CaptureEngine/Camera/CameraSessionControlling.h"
#include "CaptureEngine/Camera/RefCountEdge.h"
#include "Platform/foundation/SerialQueue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace CaptureEngine {

// Lends the process's one camera session to previews (the facecam bubble, the popover's camera preview) and to
// the facecam recorder of a take. Every consumer holds a token; the session runs while at least one token is
// live and stops when the last one is given back, so a preview and a recording share the camera without
// reopening it. A camera that fails while consumers remain is restarted, at most three times until the
// consumers are all gone; nothing is reported to them.
//
// Every operation runs on the queue "pallimor.camera.broker". The plain ones make the caller wait for it, starting
// or stopping the camera included, so they are for worker threads; the main thread posts its work with the `post`
// ones and goes on. All of them run in the order they were called or posted. Throwing operations change nothing
// when they throw.
class CameraSessionBroker {
public:
    static constexpr int maxRecoveryAttempts = 3;

    // The process's broker over the system's cameras, made on first use.
    static CameraSessionBroker& shared();

    CameraSessionBroker();
    explicit CameraSessionBroker(std::unique_ptr<CameraSessionControlling> control);
    // Stops the session when consumers still hold tokens; their tokens then count for nothing.
    ~CameraSessionBroker();
    CameraSessionBroker(const CameraSessionBroker&) = delete;
    CameraSessionBroker& operator=(const CameraSessionBroker&) = delete;

    // Puts another camera session behind the broker, so that a whole take (the facecam recorder included) can run
    // over a camera played by a test. Only while no consumer holds a token; throws std::logic_error otherwise.
    void replaceSession(std::unique_ptr<CameraSessionControlling> control);

    // Takes effect the next time a camera is attached, never under a running session.
    void setPreferredCamera(std::optional<std::string> uniqueID);

    // Attaches the camera and counts a preview; starts the session for the first consumer. Throws
    // FacecamError (noCamera, cannotConfigure) or the system's error, and then counts nothing.
    std::shared_ptr<CameraConsumerToken> attachPreview();
    // Counts the recorder and makes `sink` the one recorder sink (replacing any earlier one); starts the session
    // for the first consumer. Call `recordingFormat()` first: it attaches the camera.
    std::shared_ptr<CameraConsumerToken> acquireRecorder(CameraFrameSink sink);
    // Attaches the camera and fixes the recording format (1280x720 when offered). Throws like `attachPreview`.
    Platform::CameraFrameSize recordingFormat();

    // Adds or removes a preview's frame sink; neither counts as a consumer (hold a preview token for that).
    void connectPreview(std::shared_ptr<CameraPreviewSink> preview);
    void disconnectPreview(const std::shared_ptr<CameraPreviewSink>& preview);

    // Gives a token back. A recorder token clears the recorder sink first: no frame delivered after this returns
    // reaches it, even while previews keep the camera running. The last token stops the session. Releasing a
    // token a second time changes nothing.
    void release(const std::shared_ptr<CameraConsumerToken>& token);

    // The same operations posted to the queue: they return at once and run after everything called or posted
    // before them. A preview sink still receives the frames the camera delivers until its disconnection has run,
    // so a sink that goes away sooner drops them itself.
    void postPreferredCamera(std::optional<std::string> uniqueID);
    void postConnectPreview(std::shared_ptr<CameraPreviewSink> preview);
    void postDisconnectPreview(std::shared_ptr<CameraPreviewSink> preview);
    void postRelease(std::shared_ptr<CameraConsumerToken> token);

private:
    // On queue_.
    void releaseNow(CameraConsumerToken& token);
    void handleRuntimeError();
    // Runs `job` on the queue without waiting; what it throws is logged, since nobody waits for it.
    void post(const char* what, std::function<void()> job);

    std::unique_ptr<CameraSessionControlling> control_;
    RefCountEdge edge_;                                     // on queue_ only
    int recoveryAttempts_ = 0;                              // on queue_ only; back to 0 when the last consumer goes
    Platform::SerialQueue queue_{"pallimor.camera.broker"}; // last: destroyed first, so no job outlives the rest
};

} // namespace CaptureEngine
