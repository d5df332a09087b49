#include "CaptureEngine/Camera/FacecamCapture.h"

#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "CaptureEngine/Camera/FacecamMovieWriter.h"
#include "Platform/camera/V4L2Device.h"
#include "Platform/files/TakeCompanions.h"

#include <mutex>

namespace CaptureEngine {

// What the frame sink and the writer's queue share; the sink holds it weakly, so frames for a capture that is
// gone are ignored.
struct FacecamCapture::Shared {
    std::shared_ptr<FacecamMovieWriting> writer;
    std::shared_ptr<Platform::SerialQueue> queue;
    FailureHandler onFailure;
    mutable std::mutex counterLock;
    int64_t frames = 0; // guarded by counterLock

    // On the writer's queue.
    void append(const Platform::CameraFrame& frame) {
        try {
            writer->append(frame.image, frame.hostTime);
        } catch (...) {
            if (onFailure) onFailure(std::current_exception());
            return;
        }
        // A frame dropped before the movie's first frame (the take paused from the start) leaves the movie
        // empty; counting it would report a facecam movie without a picture, which breaks the project.
        if (!writer->sessionStartTime().isValid()) return;
        std::lock_guard guard(counterLock);
        ++frames;
    }
};

bool FacecamCapture::requestAccess() { return Platform::cameraAccessAllowed(); }

std::filesystem::path FacecamCapture::outputPathFor(const std::filesystem::path& screenMovie) {
    return Platform::TakeCompanions::beside(screenMovie, Platform::takeCompanions.facecam);
}

FacecamCapture::FacecamCapture(std::filesystem::path outputURL, CameraSessionBroker& broker,
                               std::shared_ptr<PauseClock> pauseClock, std::shared_ptr<Platform::SerialQueue> queue,
                               FailureHandler onFailure)
    : FacecamCapture(std::move(outputURL), broker, queue, std::move(onFailure),
                     [queue, pauseClock](const std::filesystem::path& url, int width, int height) {
                         return std::make_shared<FacecamMovieWriter>(url, width, height, queue, pauseClock);
                     }) {}

FacecamCapture::FacecamCapture(std::filesystem::path outputURL, CameraSessionBroker& broker,
                               std::shared_ptr<Platform::SerialQueue> queue, FailureHandler onFailure,
                               WriterFactory makeWriter)
    : outputURL_(std::move(outputURL)), broker_(&broker), shared_(std::make_shared<Shared>()) {
    shared_->queue = std::move(queue);
    shared_->onFailure = std::move(onFailure);
    Platform::CameraFrameSize size = broker_->recordingFormat();
    width_ = size.width;
    height_ = size.height;
    shared_->writer = makeWriter(outputURL_, width_, height_);
}

FacecamCapture::~FacecamCapture() { stop(); }

const std::shared_ptr<FacecamMovieWriting>& FacecamCapture::writer() const { return shared_->writer; }

void FacecamCapture::start() {
    if (token_) return;
    std::weak_ptr<Shared> weakShared = shared_;
    token_ = broker_->acquireRecorder([weakShared](const Platform::CameraFrame& frame) {
        std::shared_ptr<Shared> shared = weakShared.lock();
        if (!shared || !frame.image.isValid()) return;
        // Queued, not awaited: the camera thread never waits for the encoder, and the serial queue keeps the
        // camera's order.
        shared->queue->async([shared, frame] { shared->append(frame); });
    });
}

void FacecamCapture::stop() {
    if (!token_) return;
    broker_->release(token_);
    token_.reset();
}

int64_t FacecamCapture::framesDelivered() const {
    std::lock_guard guard(shared_->counterLock);
    return shared_->frames;
}

QCoro::Task<FacecamCapture::TakeResult> FacecamCapture::finish(Platform::MediaTime screenSessionStart) {
    std::shared_ptr<Shared> shared = shared_;
    std::filesystem::path movie = outputURL_;
    TakeResult result;
    std::optional<std::string> finishError;
    try {
        co_await shared->writer->finish();
    } catch (const std::exception& error) {
        finishError = error.what();
    }
    if (finishError) result.warnings.push_back("facecam finalize failed: " + *finishError);
    int64_t frames = 0;
    {
        std::lock_guard guard(shared->counterLock);
        frames = shared->frames;
    }
    if (frames == 0) {
        result.warnings.push_back("facecam produced no frames — camera stream never delivered");
        co_return result;
    }
    result.movie = movie;
    Platform::MediaTime facecamStart = shared->writer->sessionStartTime();
    if (facecamStart.isNumeric() && screenSessionStart.isNumeric()) {
        Platform::MediaTime offset = (facecamStart - screenSessionStart).convertScale(1000);
        if (offset.isNumeric()) result.offsetMs = offset.value();
    }
    co_return result;
}

} // namespace CaptureEngine
