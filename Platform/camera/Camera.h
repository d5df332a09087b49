#pragma once

#include "Platform/camera/CameraError.h"
#include "Platform/camera/CameraFormat.h"
#include "Platform/camera/V4L2Device.h"
#include "Platform/foundation/MediaTime.h"
#include "Platform/foundation/PixelBuffer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Platform {

// One camera picture and the host-clock time it was taken at.
struct CameraFrame {
    PixelBuffer image;
    MediaTime hostTime;
};

// The time a frame is stamped with: the driver's own stamp when it is on the monotonic clock and not in the
// future, else the moment we took the buffer.
MediaTime cameraFrameHostTime(std::optional<int64_t> driverMonotonicNanoseconds, int64_t dequeuedAtNanoseconds);

// An opened camera that streams BGRA frames on a thread of its own ("camera.samples"). The owner configures,
// starts and stops it from one thread; the handlers run on the stream thread.
class Camera {
public:
    // Called for each converted frame; must not call back into the camera's owner synchronously.
    using FrameHandler = std::function<void(const CameraFrame&)>;
    // Called at most once per start, when the device stops delivering (unplugged, driver failure); the stream has
    // ended by then, and `stop()` tidies up.
    using FailureHandler = std::function<void(const CameraError&)>;

    // Opens the device and settles on a format we can read, the device's own where possible. Throws CameraError
    // (the system's reason), or CameraFormatError when no format of the device can be read.
    static std::unique_ptr<Camera> open(const CameraDeviceInfo& device);
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    const CameraDeviceInfo& device() const { return device_.info(); }
    CameraFrameSize captureSize() const { return format_.size; }
    bool offers(CameraFrameSize size) const;
    // Switches to `size` when the device offers and accepts it, else keeps the current format. Stops and
    // restarts a running stream around the change (V4L2 cannot change format while streaming); throws
    // CameraError only when the stream cannot start again.
    void useCaptureSize(CameraFrameSize size);
    // Frames are scaled to this size; none means the capture size. Takes effect at the next start.
    void setOutputSize(std::optional<CameraFrameSize> size) { outputSize_ = size; }

    // Throws CameraError when the stream cannot start; does nothing while streaming.
    void start(FrameHandler onFrame, FailureHandler onFailure);
    // Blocks until the stream thread has ended; never throws.
    void stop();
    bool isStreaming() const { return streaming_; }

private:
    explicit Camera(V4L2Device device);
    void stream(); // body of the stream thread
    bool deliverNext();

    V4L2Device device_;
    CameraFormat format_;
    std::optional<CameraFrameSize> outputSize_;
    struct Stream;
    std::unique_ptr<Stream> stream_;
    bool streaming_ = false;
};

} // namespace Platform
