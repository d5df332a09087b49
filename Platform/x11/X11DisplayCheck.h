#pragma once

// Whether the application can reach an X display, asked before any Qt application object exists: Qt's xcb
// platform ends the process with a fatal error (and a core dump) when it cannot connect.

#include <optional>
#include <string>

namespace Platform::X11DisplayCheck {

// What stands in the way, as one sentence without a trailing newline ("DISPLAY is not set", "the X display :9
// cannot be opened"); nullopt when a connection to the display named by DISPLAY succeeds, or when the environment
// asks Qt for a platform other than xcb (QT_QPA_PLATFORM), which then reports for itself.
std::optional<std::string> obstacle();

} // namespace Platform::X11DisplayCheck
