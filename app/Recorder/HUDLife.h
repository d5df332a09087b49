#pragma once

// The heads-up panel's life during a take. While a take records or is paused the panel shows `hudState()`,
// refreshed ten times a second, and the facecam bubble shows when the camera is part of the take; both follow
// the take's phase as the recorder model hands it over. The panel's buttons pause, resume, stop or (once the user
// confirmed it) discard the take. On a desktop that would record the panel with the take it stays hidden,
// unless no tray icon offers the stop instead.
//
// Main thread only.

// Qt's headers first: moc parses the standard library's concepts only after them.
#include <QObject>

#include <QCoroTask>
#include <QPointer>
#include <QTimer>

#include "CaptureEngine/Coordinator/RecordingCoordinator.h"
#include "HUDKit/HUDViewState.h"
#include "app/Recorder/RecorderServices.h"

namespace App {

class SourceChoice;

class HUDLife : public QObject {
    Q_OBJECT

public:
    using Phase = CaptureEngine::RecordingCoordinator::Phase;

    static constexpr int hudRefreshMs = 100;

    // `choice` outlives this.
    HUDLife(RecorderServices services, const SourceChoice& choice, QObject* parent = nullptr);

    const HUDKit::HUDViewState& hudState() const { return hudState_; }

    // The take's phase changed: shows or hides the panel, the bubble and the microphone's level. The level stops
    // with the take unless the popover still shows it.
    void follow(Phase phase, bool popoverOpen);
    // Whether the panel will show with the take about to start (a tray icon shows, whose popover can stop it).
    void setTrayIcon(bool trayIcon) { trayIcon_ = trayIcon; }
    void placePanelForTake(bool windowTake);

    void pause();
    void resume();
    void stop();
    // Asks first; a confirmed discard ends the take and deletes its files.
    void discard();

signals:
    void stateChanged();

private:
    void refresh();
    // The Discard, once the user confirmed it.
    static QCoro::Task<void> confirmDiscard(QPointer<HUDLife> self);

    RecorderServices services_;
    const SourceChoice& choice_;
    Phase phase_ = Phase::idle;
    HUDKit::HUDViewState hudState_;
    QTimer tick_;
    bool trayIcon_ = false;
    bool panelKeptOutOfTake_ = false; // the desktop would record the heads-up panel with the take
};

} // namespace App
