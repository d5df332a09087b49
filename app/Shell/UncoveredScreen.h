#pragma once

// Where a window of the application goes away, the screen shows what lay beneath it only once the X server has
// unmapped it, the window manager has taken away the frame it put it in, and the windows beneath (or a compositing
// manager) have drawn that part again; until then a capture there records the window, or the hole it left. A take
// waits for that before it starts, so that neither the windows that step aside for it (the popovers, the first-run
// window) nor one that closed just before it was asked for (the status menu whose item asked for it) shows in its
// first frame, which becomes the project's thumbnail and the first frame of every export.
//
// Main thread only.

#include <QCoroTask>

namespace App::UncoveredScreen {

// How long the windows beneath are given to draw what a window uncovered, from its hiding: nothing tells when another
// program has drawn.
inline constexpr int redrawGraceMs = 300;

// Starts noting the application's top-level windows as they are hidden; once, later calls do nothing. Nothing is
// noted on a platform other than X11's (the offscreen one of the render modes and tests shows nothing on a screen).
void watch();

// Resumes once every top-level window of the application hidden less than `redrawGraceMs` ago is off the screen and
// that long has passed since it was hidden; at once when none was. A window the window manager keeps showing is
// waited for two seconds at most: the take then starts all the same.
QCoro::Task<void> drawn();

} // namespace App::UncoveredScreen
