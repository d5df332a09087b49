#pragma once

// The application object of a command-line mode. A mode runs in the `pallimor` process before any application
// object exists, or inside a test that already made one: then nothing is made and the existing one serves.
//
// Qt sets the C library's locale from the environment when it makes the object; the texts of a mode (numbers
// written with "%.3f", dates) never follow it, so the locale goes back to "C".
//
// Main thread only.

#include <QCoreApplication>

#include <memory>

namespace App::ModeApplication {

enum class Kind {
    core,    // timers, sockets and coroutines; no picture
    gui,     // pictures and fonts, no widgets
    widgets, // windows
};

enum class Screen {
    display,   // the platform Qt picks: the X display
    offscreen, // drawing for files only, with or without a display
};

// Null when an application object already exists.
std::unique_ptr<QCoreApplication> make(Kind kind, Screen screen = Screen::display);

} // namespace App::ModeApplication
