#pragma once

// The system clipboard, through which a share link reaches the user. Only a process with a GUI application on a
// real display has one: a headless process (no display, or the offscreen platform) has none, and says so.

#include <optional>
#include <string>

namespace PallimorCloud::Clipboard {

// Whether this process can put text on the system clipboard.
bool isAvailable();
// Replaces the clipboard's contents by the text. Any thread: off the GUI thread the change is handed to it and
// happens when its event loop next runs. False, and nothing done, when no clipboard is available.
bool copy(const std::string& text);
// The clipboard's plain text, or nothing when it holds none or none is available. GUI thread only.
std::optional<std::string> current();

} // namespace PallimorCloud::Clipboard
