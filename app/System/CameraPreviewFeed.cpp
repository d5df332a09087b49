#include "app/System/CameraPreviewFeed.h"

#include <mutex>
#include <optional>

namespace App {

class CameraPreviewFeed::Sink final : public CaptureEngine::CameraPreviewSink {
public:
    void cameraPreviewFrame(const Platform::CameraFrame& frame) override {
        if (!frame.image.isValid()) return;
        std::lock_guard guard(lock_);
        latest_ = frame.image;
    }
    std::optional<Platform::PixelBuffer> take() {
        std::lock_guard guard(lock_);
        return std::exchange(latest_, std::nullopt);
    }

private:
    std::mutex lock_;
    std::optional<Platform::PixelBuffer> latest_; // guarded by lock_
};

namespace {

constexpr int pollMs = 33;

// The camera's BGRA bytes are QImage's RGB32 on a little-endian machine; the image keeps the pixels alive.
QImage wrap(const Platform::PixelBuffer& buffer) {
    auto* keep = new Platform::PixelBuffer(buffer);
    return QImage(
        keep->bytes.get(), keep->width, keep->height, keep->bytesPerRow, QImage::Format_RGB32,
        [](void* held) { delete static_cast<Platform::PixelBuffer*>(held); }, keep);
}

} // namespace

CameraPreviewFeed::CameraPreviewFeed(QObject* parent) : QObject(parent), sink_(std::make_shared<Sink>()) {
    poll_.setInterval(pollMs);
    connect(&poll_, &QTimer::timeout, this, &CameraPreviewFeed::takeNewFrame);
}

CameraPreviewFeed::~CameraPreviewFeed() = default;

std::shared_ptr<CaptureEngine::CameraPreviewSink> CameraPreviewFeed::sink() const { return sink_; }

void CameraPreviewFeed::setRunning(bool running) {
    if (running) {
        poll_.start();
        return;
    }
    poll_.stop();
    sink_->take();
    if (image_.isNull()) return;
    image_ = QImage();
    emit imageChanged();
}

bool CameraPreviewFeed::takeNewFrame() {
    std::optional<Platform::PixelBuffer> frame = sink_->take();
    if (!frame) return false;
    image_ = wrap(*frame);
    emit imageChanged();
    return true;
}

} // namespace App
