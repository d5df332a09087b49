#pragma once

#include "CaptureEngine/Camera/CameraFrameFanOut.h"
#include "Platform/camera/CameraFormat.h"

#include <functional>
#include <optional>
#include <string>

namespace CaptureEngine {

// The camera session behind the broker: the real one over the system's cameras, or a stand-in in tests. The
// broker calls every operation from its own queue, one at a time; only the frame sinks and the runtime-error
// handler are reached from other threads.
class CameraSessionControlling {
public:
    virtual ~CameraSessionControlling() = default;

    // Attaches the camera for a preview. Throws FacecamError (noCamera, cannotConfigure) or the system's own
    // error when the camera cannot be opened; the running state is unchanged then.
    virtual void prepareForPreview() = 0;
    // Attaches the camera and fixes the recording format: 1280x720 when the camera offers it, else the camera's
    // own size. Frames are BGRA of the returned size from then on, for the life of the session. Throws as above.
    virtual Platform::CameraFrameSize configureForRecording() = 0;
    // Starts the frames unless they already run.
    virtual void startIfNeeded() = 0;
    // Stops the frames when they run; the camera stays attached.
    virtual void stop() = 0;
    // After a runtime error: stops, detaches the camera, attaches it again (a failure to attach is swallowed)
    // and starts. The recording format and the sinks stay as they were.
    virtual void recover() = 0;

    // The camera chosen in the preferences; counts the next time a camera is attached.
    virtual void setPreferredDeviceID(std::optional<std::string> id) = 0;
    virtual std::optional<std::string> preferredDeviceID() const = 0;

    // Called from any thread when the camera fails while running. Once a replacement (or an empty handler) has
    // been set, the old handler is neither running nor called again.
    virtual void setOnRuntimeError(std::function<void()> handler) = 0;

    // Where the session's frames go.
    virtual CameraFrameFanOut& frames() = 0;
};

} // namespace CaptureEngine
