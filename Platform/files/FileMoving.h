#pragma once

#include <filesystem>

namespace Platform {

// Gives a file a new name in the same file system without ever replacing what already has that name: one
// renameat2(RENAME_NOREPLACE), or, where the file system lacks it, a hard link then removal of the old name. Throws
// FileError (EEXIST when the name is taken); on failure both names are as they were. Blocks; safe from any thread.
void moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace Platform
