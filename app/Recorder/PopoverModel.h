#pragma once

// The recording popover's model: what the popover shows (`viewState()`, rebuilt whole by every `recompute()`)
// and what it may ask (the source switches, the Record press, a permission, the storage, a restart). The popover
// binds to this alone, never to the services behind it.
//
// The state is rebuilt when a choice is set here, when the take's phase changes, and (queued, so several changes
// in one turn cost one rebuild) when a service it shows announces a change. While the popover shows, the disk
// and the sources are watched and the microphone's level and the camera's preview run as their switches say.
//
// Main thread only. The owner calls `didOpen()`/`didClose()` around every showing of the popover.

// Qt's headers first: moc parses the standard library's concepts only after them.
#include <QObject>

#include <QCoroTask>
#include <QKeySequence>
#include <QPointer>

#include "app/Popover/PopoverViewState.h"
#include "app/Recorder/RecorderControl.h"
#include "app/Recorder/RecorderServices.h"
#include "app/System/PermissionsService.h"
#include "app/System/SourceMode.h"

#include <cstdint>
#include <optional>
#include <string>

namespace CaptureEngine {
class CameraSessionBroker;
}

namespace App {

class GlobalShortcuts;
class SourceChoice;
class TakeStart;
class Updater;
namespace PopoverStateComputation {
struct Inputs;
}

class PopoverModel : public QObject {
    Q_OBJECT

public:
    // `take` (whose phase the popover shows), `choice` and `start` outlive this.
    PopoverModel(RecorderServices services, const RecorderControl& take, SourceChoice& choice, TakeStart& start,
                 QObject* parent = nullptr);

    const PopoverViewState& viewState() const { return viewState_; }
    bool isOpen() const { return open_; }
    // The record shortcut as the popover names it: the stored one, else the default. The open popover holds the
    // keyboard, so the desktop-wide grab does not hear the keys then: the popover answers them with
    // `toggleRecord()` itself. Changes come with `stateChanged`.
    QKeySequence recordShortcut() const;
    // The broker the popover's camera preview draws from.
    CaptureEngine::CameraSessionBroker& cameraSession() const;

    void didOpen();
    void didClose();
    // Repairs the selected display when it is gone, publishes a new `viewState()` and emits `stateChanged`.
    void recompute();
    // The application's updater, whose status the popover shows; its changes are followed.
    void setUpdater(Updater* updater);
    // The shortcuts whose stored record shortcut the popover names (the application's own until this is called).
    // The preference is read as the popover opens and when these shortcuts announce a change of it, never on the
    // popover's ticks.
    void followShortcuts(GlobalShortcuts& shortcuts);

    void setMode(SourceMode mode);
    void selectDisplay(uint32_t displayID);
    void selectWindow(std::optional<uint32_t> windowID);
    void setMic(bool on);
    void selectMic(const std::string& micID);
    void setSystemAudio(bool on);
    void setCamera(bool on);
    void toggleRecord();
    void requestPermission(PermissionKind kind);
    // Shows the recordings folder's disk in the file manager: the storage a take needs is there.
    void manageStorage();
    void restart();

signals:
    void stateChanged();

private:
    // What the popover shows once the permissions have been read again as it opens.
    static QCoro::Task<void> readPermissionsOnOpen(QPointer<PopoverModel> self);
    // The alert that says how to let Pallimor use a device; the permission is read again once it is answered.
    static QCoro::Task<void> explainDevicePermission(QPointer<PopoverModel> self, PermissionKind kind);

    void wireObservers();
    void readRecordShortcut();
    PopoverStateComputation::Inputs inputs() const;

    RecorderServices services_;
    const RecorderControl& take_;
    SourceChoice& choice_;
    TakeStart& start_;
    bool open_ = false;
    PopoverViewState viewState_;
    std::optional<QKeySequence> storedRecordShortcut_; // as last read; none: the default applies
    QMetaObject::Connection shortcutsFollowed_;
    QPointer<Updater> updater_;
};

} // namespace App
