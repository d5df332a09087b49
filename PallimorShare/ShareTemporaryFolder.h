#pragma once

#include <filesystem>

namespace PallimorShare {

// The folder for a share's render, poster and captions: one folder of this process's own in the temporary
// folder (TMPDIR, else /tmp), made once with mode 0700, since the temporary folder is shared by every user of
// the machine. It is never removed: the pending-upload record of an unfinished share points into it. Any thread.
// Throws Platform::FileError when it cannot be made.
std::filesystem::path shareTemporaryFolder();

} // namespace PallimorShare
