#pragma once

// Shows a file in the desktop's file manager: selected in its folder when it exists (the freedesktop file manager
// interface over D-Bus, else the folder opened), and the folder that would hold it when it does not. What the
// desktop does with the request is its business: nothing is reported.
//
// GUI thread only; returns at once. Whether the file exists is read on the pool, and the file manager is asked
// with an asynchronous D-Bus call, so nothing waits on the GUI thread.

#include <filesystem>

namespace App {

void revealFile(const std::filesystem::path& file);

} // namespace App
