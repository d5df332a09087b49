#pragma once

#include "Platform/camera/Camera.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace CaptureEngine {

// The recorder's frame sink: called on the camera's stream thread, so it queues the frame and returns.
using CameraFrameSink = std::function<void(const Platform::CameraFrame&)>;

// A preview's frame sink (the facecam bubble, the popover's camera preview). Called on the camera's stream
// thread; it hands the frame to its own thread and returns, and never calls the broker from there.
class CameraPreviewSink {
public:
    virtual ~CameraPreviewSink() = default;
    virtual void cameraPreviewFrame(const Platform::CameraFrame& frame) = 0;
};

// Where a camera session sends its frames: the one recorder sink and any number of preview sinks. Setting and
// reading the sinks take a short lock; `deliver` takes the current sinks under it and calls them outside it, so
// replacing a sink never waits for a frame being written. A frame whose sinks were taken just before a change
// may still reach the old sink once; no later frame does.
class CameraFrameFanOut {
public:
    void setRecorderSink(CameraFrameSink sink);
    bool hasRecorderSink() const;
    // A sink added twice is called once.
    void addPreview(std::shared_ptr<CameraPreviewSink> preview);
    void removePreview(const std::shared_ptr<CameraPreviewSink>& preview);
    std::size_t previewCount() const;

    // On the stream thread, for every frame. Frames reach no one while no sink is set.
    void deliver(const Platform::CameraFrame& frame) const;

private:
    using Previews = std::vector<std::shared_ptr<CameraPreviewSink>>;

    mutable std::mutex lock_;
    // Both are replaced, never changed in place, so `deliver` keeps a consistent snapshot without copying.
    std::shared_ptr<const CameraFrameSink> recorder_;                         // guarded by lock_
    std::shared_ptr<const Previews> previews_ = std::make_shared<Previews>(); // guarded by lock_
};

} // namespace CaptureEngine
