#pragma once

// The picture of an on-screen camera preview: a preview sink of the shared camera session that keeps the newest
// camera frame, and hands it to the main thread as a QImage. Connect `sink()` to the broker while the preview is
// shown, and disconnect it when it hides.
//
// The camera thread only stores the frame under a short lock and returns; the main thread looks for a newer one
// 30 times a second while the feed is running, so no call ever crosses from the camera thread into a QObject that
// may be gone.

#include "CaptureEngine/Camera/CameraFrameFanOut.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <memory>

namespace App {

class CameraPreviewFeed : public QObject {
    Q_OBJECT

public:
    explicit CameraPreviewFeed(QObject* parent = nullptr);
    ~CameraPreviewFeed() override;

    std::shared_ptr<CaptureEngine::CameraPreviewSink> sink() const;
    // Start looking for frames when connected; stop when disconnected (the last picture is dropped).
    void setRunning(bool running);
    // The newest frame taken over so far; null before the first.
    const QImage& image() const { return image_; }
    // Takes over a frame that has arrived since the last look, at once; true when there was one.
    bool takeNewFrame();

signals:
    void imageChanged();

private:
    class Sink;
    std::shared_ptr<Sink> sink_;
    QImage image_;
    QTimer poll_;
};

} // namespace App
