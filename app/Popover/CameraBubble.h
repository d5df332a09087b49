#pragma once

// The camera row's round preview, 42 × 42: the live camera picture cut to the circle while a camera session is
// given, else an `s2` disc with the camera symbol; a 1-point `border` ring on top.
//
// GUI thread only; frames arrive on the camera's thread and are handed over to the GUI thread. Connecting to the
// camera and disconnecting from it are posted to the camera's queue: the bubble never waits for the camera.

#include "app/Common/PMPalette.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace CaptureEngine {
class CameraSessionBroker;
}

namespace App {

class CameraBubble : public QWidget {
public:
    static constexpr int side = 42;

    // `session` null: the placeholder.
    CameraBubble(CaptureEngine::CameraSessionBroker* session, const PMPalette& palette, QWidget* parent = nullptr);
    ~CameraBubble() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Sink;
    void showFrame(QImage frame);

    CaptureEngine::CameraSessionBroker* session_;
    const PMPalette& palette_;
    std::shared_ptr<Sink> sink_;
    QImage frame_;
};

} // namespace App
