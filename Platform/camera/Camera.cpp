#include "Platform/camera/Camera.h"

#include "Platform/camera/CameraFrameConverter.h"
#include "Platform/foundation/HostClock.h"
#include "Platform/foundation/PlatformLog.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace Platform {

struct Camera::Stream {
    FrameHandler onFrame;
    FailureHandler onFailure;
    std::unique_ptr<CameraFrameConverter> converter;
    UniqueFd wake; // an eventfd: written once to end the stream thread
    std::thread thread;
};

MediaTime cameraFrameHostTime(std::optional<int64_t> driverMonotonicNanoseconds, int64_t dequeuedAtNanoseconds) {
    if (driverMonotonicNanoseconds && *driverMonotonicNanoseconds > 0 &&
        *driverMonotonicNanoseconds <= dequeuedAtNanoseconds)
        return MediaTime::fromNanoseconds(*driverMonotonicNanoseconds);
    return MediaTime::fromNanoseconds(dequeuedAtNanoseconds);
}

Camera::Camera(V4L2Device device) : device_(std::move(device)) {}

Camera::~Camera() { stop(); }

std::unique_ptr<Camera> Camera::open(const CameraDeviceInfo& info) {
    std::unique_ptr<Camera> camera(new Camera(V4L2Device::open(info)));
    std::optional<CameraFormat> active = camera->device_.activeFormat();
    std::optional<CameraFormat> chosen = chooseCameraFormat(camera->device_.offers(), active, std::nullopt);
    if (!chosen)
        throw CameraFormatError("camera " + info.name + " (" + info.path.string() +
                                ") offers no picture format we can read");
    camera->format_ = chosen == active ? *chosen : camera->device_.setFormat(*chosen);
    return camera;
}

bool Camera::offers(CameraFrameSize size) const {
    const auto& offers = device_.offers();
    return std::any_of(offers.begin(), offers.end(),
                       [&](const CameraFormatOffer& offer) { return offer.covers(size); });
}

void Camera::useCaptureSize(CameraFrameSize size) {
    std::optional<CameraFormat> chosen = chooseCameraFormat(device_.offers(), format_, size);
    if (!chosen || *chosen == format_) return;
    bool wasStreaming = streaming_;
    FrameHandler onFrame = wasStreaming ? stream_->onFrame : nullptr;
    FailureHandler onFailure = wasStreaming ? stream_->onFailure : nullptr;
    stop();
    try {
        format_ = device_.setFormat(*chosen);
    } catch (const CameraError& error) {
        // Refused (another program may hold the device): stay with what the device is set to.
        qCWarning(platformLog, "camera keeps its capture format: %s", error.what());
        if (std::optional<CameraFormat> active = device_.activeFormat()) format_ = *active;
    }
    if (wasStreaming) start(std::move(onFrame), std::move(onFailure));
}

void Camera::start(FrameHandler onFrame, FailureHandler onFailure) {
    if (streaming_) return;
    auto stream = std::make_unique<Stream>();
    stream->onFrame = std::move(onFrame);
    stream->onFailure = std::move(onFailure);
    stream->converter =
        std::make_unique<CameraFrameConverter>(format_.pixelFormat, format_.size, outputSize_.value_or(format_.size));
    stream->wake = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stream->wake)
        throw CameraError(std::string("could not start the camera thread: ") + std::strerror(errno), errno);
    device_.startStreaming();
    stream_ = std::move(stream);
    streaming_ = true;
    stream_->thread = std::thread([this] { this->stream(); });
    pthread_setname_np(stream_->thread.native_handle(), "camera.samples");
}

void Camera::stop() {
    if (stream_) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(stream_->wake.get(), &one, sizeof one);
        if (stream_->thread.joinable()) stream_->thread.join();
        stream_.reset();
    }
    device_.stopStreaming();
    streaming_ = false;
}

void Camera::stream() {
    pollfd watched[2] = {{device_.fd(), POLLIN, 0}, {stream_->wake.get(), POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            stream_->onFailure(CameraError(std::string("camera wait failed: ") + std::strerror(errno), errno));
            return;
        }
        if (watched[1].revents != 0) return;
        if (watched[0].revents == 0) continue;
        try {
            // An error or hang-up with nothing to take means the device has stopped answering.
            if (!deliverNext() && (watched[0].revents & (POLLERR | POLLHUP)))
                throw CameraError("camera " + device_.info().name + " stopped delivering pictures", EIO);
        } catch (const CameraError& error) {
            stream_->onFailure(error);
            return;
        }
    }
}

bool Camera::deliverNext() {
    std::optional<V4L2Device::Filled> filled = device_.dequeue();
    if (!filled) return false;
    int64_t now = HostClock::nowNanoseconds();
    std::optional<PixelBuffer> image;
    if (!filled->damaged) image = stream_->converter->convert(filled->image);
    // The picture has been copied out, so the driver can refill the buffer while the frame travels on.
    device_.requeue(filled->index);
    if (image) stream_->onFrame(CameraFrame{std::move(*image), cameraFrameHostTime(filled->monotonicNanoseconds, now)});
    return true;
}

} // namespace Platform
