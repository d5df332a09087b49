#pragma once

// The recorder's view of what it may use: screen, microphone and camera, each read again on demand.
//
// `refresh()` asks the system on a pool thread (the X display, the sound server and the camera nodes each take a
// round trip or an open) and publishes the three states on the main thread, with one `changed()` per refresh even
// when nothing changed. A new service reads nothing: every state is `notDetermined` until the first refresh.
// The screen is never `denied`: it is `granted` or `notDetermined`, and `screenRefusal()` says why not.
//
// Main thread only.

// Qt's headers first: moc parses the standard library's concepts only after them.
#include <QObject>

#include <QCoroTask>

#include "Platform/audio/AudioDevices.h"
#include "Platform/portal/ScreenAccess.h"
#include "app/System/PermissionKind.h"

#include <functional>
#include <optional>
#include <string>

namespace App {

class PermissionsService : public QObject {
    Q_OBJECT

public:
    struct Snapshot {
        PermissionState screen = PermissionState::notDetermined;
        PermissionState microphone = PermissionState::notDetermined;
        PermissionState camera = PermissionState::notDetermined;
        std::string screenRefusal; // the capture layer's words for a screen that is not granted
        bool operator==(const Snapshot&) const = default;
    };
    // Reads the system; blocks (called on a pool thread).
    using Probe = std::function<Snapshot()>;

    explicit PermissionsService(QObject* parent = nullptr);
    PermissionsService(Probe probe, QObject* parent);

    PermissionState screen() const { return snapshot_.screen; }
    PermissionState microphone() const { return snapshot_.microphone; }
    PermissionState camera() const { return snapshot_.camera; }
    PermissionState state(PermissionKind kind) const;
    const std::string& screenRefusal() const { return snapshot_.screenRefusal; }

    QCoro::Task<void> refresh();
    // Nothing can be asked of the user here: refreshes, then calls `then` on the main thread (also when the service
    // is gone by then).
    void request(PermissionKind kind, std::function<void()> then = {});
    // Whether the screen can be recorded right now, asked afresh; changes no state.
    QCoro::Task<bool> screenAuthorizedLive();

    // What the system says, before it becomes states.
    struct SystemFacts {
        Platform::ScreenAccess::Result screen;
        std::optional<Platform::AudioDeviceSnapshot> sound; // none: no sound server answered
        bool cameraAccessAllowed = true;
        size_t cameras = 0;
    };
    // The states the facts mean: the screen granted only when the capture layer grants it (with its words why
    // not otherwise), a microphone granted when the sound server lists a source that is not a monitor, a camera
    // denied when every camera node refuses this user and granted when one is listed; not determined otherwise.
    static Snapshot snapshotFrom(const SystemFacts& facts);
    // The system's answers as they are now.
    static Snapshot probeSystem();

signals:
    void changed();

private:
    Probe probe_;
    Snapshot snapshot_;
};

} // namespace App
