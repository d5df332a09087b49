#include "app/Recorder/WaylandNotice.h"

namespace App::WaylandNotice {

RecorderAlert alert() {
    return {"Recording a Wayland desktop",
            "Pallimor records this desktop through its screen sharing. Wayland keeps some things from it:\n"
            "\u2022 Clicks in other applications are not seen, so clicks make no automatic zooms.\n"
            "\u2022 The record shortcut works from every application only where the desktop offers global "
            "shortcuts; elsewhere it works while a Pallimor window is active.\n"
            "\u2022 The desktop would record the heads-up panel with the screen, so it stays hidden while a display "
            "or an area records. Stop the take from Pallimor's icon in the tray. Without a tray icon the panel "
            "shows, and is recorded.",
            {"OK"},
            false};
}

bool isDue(const QSettings& settings, const Platform::DesktopSession& session) {
    return session.isWayland() && !settings.value(toldKey, false).toBool();
}

void markTold(QSettings& settings) { settings.setValue(toldKey, true); }

bool keepsPanelOutOfTake(const Platform::DesktopSession& session, bool windowTake, bool trayIcon) {
    return session.isWayland() && !windowTake && trayIcon;
}

} // namespace App::WaylandNotice
