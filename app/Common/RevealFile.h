#pragma once

// Shows a file or a folder in the desktop's file manager: a file selected in its folder when it exists (the
// freedesktop file manager interface over D-Bus, else its folder opened), the folder that would hold it when it
// does not. A desktop where nothing can show it (no file manager answers the call, and xdg-open is missing or
// fails) gets an alert that says so and where the file is, rather than a button that seems to do nothing.
//
// GUI thread only; returns at once. Whether the file exists is read on the pool, the file manager is asked with an
// asynchronous D-Bus call and xdg-open runs as a child process watched from the event loop, so nothing waits on
// the GUI thread.

#include <filesystem>

namespace App {

void revealFile(const std::filesystem::path& file);
void revealFolder(const std::filesystem::path& folder);

} // namespace App
