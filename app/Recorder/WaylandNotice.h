#pragma once

// What a Wayland desktop keeps from a recorder that captures through the desktop's screen sharing, told to the user
// once, before the first take on such a desktop, and remembered in the user's settings from then on: clicks in
// other applications are not seen (so they make no automatic zooms), the record shortcut reaches Pallimor from
// everywhere only where the desktop binds global shortcuts, and the heads-up panel, which the desktop would record
// with the screen, stays hidden during a take of a whole display or an area of one (the take stops from the tray;
// without a tray icon the panel shows, recorded or not, since it is then the only way to stop).

#include "app/Recorder/RecorderWindows.h"

#include "Platform/desktop/DesktopSession.h"

#include <QSettings>

namespace App {

namespace WaylandNotice {

inline constexpr const char* toldKey = "com.pallimor.waylandNoticeShown";

// The notice: a title, the three things and one button.
RecorderAlert alert();

// True on a Wayland desktop whose user has not been told yet.
bool isDue(const QSettings& settings, const Platform::DesktopSession& session);
void markTold(QSettings& settings);

// Whether the heads-up panel stays hidden during a take: on a Wayland desktop, unless the take records one window
// (the panel is not part of it) or no tray icon offers the stop instead (a take is never left without one).
bool keepsPanelOutOfTake(const Platform::DesktopSession& session, bool windowTake, bool trayIcon);

} // namespace WaylandNotice

} // namespace App
