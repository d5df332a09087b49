#pragma once

// Makes a Wayland desktop redraw once without changing what it shows: an invisible window (fully transparent, one
// pixel, kept out of the window manager's hands) is shown for a moment through XWayland and taken away again.
//
// A wlroots desktop's ScreenCast portal copies the screen only when it is redrawn, so a still screen gives a take no
// picture at all, not even a first one; the redraw this causes gives it one. Nothing shows: the desktop blends the
// transparent pixel over what lies beneath.
//
// Threads: blocking for a few round trips; any thread but the main one.

namespace Platform {

// False when there is no X display (no XWayland) or it has no 32-bit visual to make a transparent window with.
bool nudgeWaylandRedraw();

} // namespace Platform
