#pragma once

// The popover's live camera picture: one preview consumer of the process's shared camera session, held while the
// popover shows the camera and given back when it does not, so the camera stops as soon as nobody uses it.
//
// Attaching opens the camera, which can take a moment, so it runs on a pool thread; the monitor never holds more
// than one token, and a `stop()` that comes while the camera is still being attached gives the token back the
// moment it arrives. Giving a token back is posted to the broker's queue (stopping the camera can take a moment
// too), so no call here waits for the camera. A camera that cannot be attached leaves the monitor inactive without a
// message; the next `start()` tries again. `stop()` is harmless when idle.
//
// Main thread only.

// Qt's headers first: moc parses the standard library's concepts only after them.
#include <QObject>

#include "CaptureEngine/Camera/CameraConsumerToken.h"
#include "Platform/camera/V4L2Device.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CaptureEngine {
class CameraSessionBroker;
}

namespace App {

class CameraPreviewMonitor : public QObject {
    Q_OBJECT

public:
    // What the monitor asks of the system's cameras; pool thread. The system's unless given (tests).
    struct Devices {
        std::function<bool()> accessAllowed;
        std::function<std::vector<Platform::CameraDeviceInfo>()> list;
        static Devices system();
    };

    // Over the process's broker unless given one (tests).
    explicit CameraPreviewMonitor(QObject* parent = nullptr);
    CameraPreviewMonitor(CaptureEngine::CameraSessionBroker& broker, QObject* parent);
    CameraPreviewMonitor(CaptureEngine::CameraSessionBroker& broker, Devices devices, QObject* parent);
    ~CameraPreviewMonitor() override;

    const std::string& deviceName() const { return deviceName_; }
    bool isActive() const { return token_ != nullptr; }
    CaptureEngine::CameraSessionBroker& broker() const { return *broker_; }
    const std::optional<std::string>& preferredDeviceID() const { return preferredDeviceID_; }
    void setPreferredDeviceID(std::optional<std::string> id) { preferredDeviceID_ = std::move(id); }

    void start();
    void stop();

signals:
    void changed();

private:
    void attached(std::shared_ptr<CaptureEngine::CameraConsumerToken> token, std::optional<std::string> name);

    std::string deviceName_ = "Default Camera";
    CaptureEngine::CameraSessionBroker* broker_;
    Devices devices_;
    std::shared_ptr<CaptureEngine::CameraConsumerToken> token_;
    std::optional<std::string> preferredDeviceID_;
    bool attaching_ = false;
    bool wanted_ = false;
};

} // namespace App
