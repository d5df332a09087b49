#include "app/Popover/CameraBubble.h"

#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "app/Common/PMSymbol.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <chrono>
#include <mutex>

namespace App {

// Receives the camera's frames on the camera's thread and hands a small copy, at most 15 a second, to the bubble
// on the GUI thread. The bubble detaches itself before it goes, so a late frame finds nobody: its disconnection
// runs on the camera's queue some time after.
class CameraBubble::Sink : public CaptureEngine::CameraPreviewSink,
                           public std::enable_shared_from_this<CameraBubble::Sink> {
public:
    explicit Sink(CameraBubble* bubble) : bubble_(bubble) {}

    void detach() {
        std::lock_guard lock(mutex_);
        bubble_ = nullptr;
    }

    void cameraPreviewFrame(const Platform::CameraFrame& frame) override {
        const Platform::PixelBuffer& image = frame.image;
        if (!image.isValid() || !due()) return;
        // The frame's bytes are BGRA: Qt's ARGB32 on a little-endian machine.
        QImage wrapped(image.bytes.get(), image.width, image.height, image.bytesPerRow, QImage::Format_ARGB32);
        QImage small = wrapped.scaled(2 * side, 2 * side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        std::weak_ptr<Sink> weak = weak_from_this();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, small] {
                auto sink = weak.lock();
                if (!sink) return;
                std::lock_guard lock(sink->mutex_);
                if (sink->bubble_) sink->bubble_->showFrame(small);
            },
            Qt::QueuedConnection);
    }

private:
    bool due() {
        auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex_);
        if (!bubble_ || now - lastFrame_ < std::chrono::milliseconds(66)) return false;
        lastFrame_ = now;
        return true;
    }

    std::mutex mutex_;
    CameraBubble* bubble_;                            // guarded by mutex_
    std::chrono::steady_clock::time_point lastFrame_; // guarded by mutex_
};

CameraBubble::CameraBubble(CaptureEngine::CameraSessionBroker* session, const PMPalette& palette, QWidget* parent)
    : QWidget(parent), session_(session), palette_(palette) {
    setFixedSize(side, side);
    setObjectName(QStringLiteral("cameraBubble"));
    if (session_) {
        sink_ = std::make_shared<Sink>(this);
        session_->postConnectPreview(sink_);
    }
}

CameraBubble::~CameraBubble() {
    if (!sink_) return;
    sink_->detach();
    session_->postDisconnectPreview(sink_);
}

void CameraBubble::showFrame(QImage frame) {
    frame_ = std::move(frame);
    update();
}

void CameraBubble::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF circle(0, 0, side, side);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.save();
    painter.setClipPath(clip);
    if (!frame_.isNull()) {
        QSizeF picture = QSizeF(frame_.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(circle.center().x() - picture.width() / 2, circle.center().y() - picture.height() / 2,
                                 picture.width(), picture.height()),
                          frame_);
    } else {
        painter.fillRect(circle, palette_.s2);
        PMSymbol::paint(painter, QRectF(circle.center().x() - 7, circle.center().y() - 7, 14, 14), "video.fill",
                        palette_.faint);
    }
    painter.restore();
    painter.setPen(QPen(palette_.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace App
