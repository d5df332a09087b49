#pragma once

// Copying whole files and putting a finished folder in place of an old one, for the project bundles that carry
// media between a bundle folder and the recordings folder.
//
// A bundle comes from outside: whatever sits in it under a known name may be a symbolic link (to a file of the
// user's that the bundle's author wanted to read back), a device or a FIFO. `LinkPolicy::refuse` copies only a
// regular file that is itself at the path; nothing else is opened. All functions block; call them off the main
// thread for media.

#include "Platform/files/FileReading.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace Platform {

// Copies the bytes of a regular file to a new file at `destination`, which must not exist yet (nor be a link)
// and is synced before the call returns. Holes of a sparse source stay holes in the copy. A source that is not a
// regular file under the policy throws FileError(EINVAL, or ELOOP for a refused link); a partly written destination is
// removed on failure.
void copyRegularFile(const std::filesystem::path& source, const std::filesystem::path& destination, LinkPolicy links);
// The same into a file the caller made and holds open for writing (`destination`, empty, named `destinationPath`),
// synced before the call returns; on failure the file is left to the caller as it is.
void copyRegularFile(const std::filesystem::path& source, int destination, const std::filesystem::path& destinationPath,
                     LinkPolicy links);

// The bytes `copyRegularFile` writes for `source`: its data without the holes of a sparse file (all of it where the
// file system cannot tell holes), what a copy needs of the disk. Opens it as `copyRegularFile` does and throws
// FileError likewise.
std::int64_t copiedBytes(const std::filesystem::path& source, LinkPolicy links);

// Puts `replacement` (a finished folder) at `target`, in one step when the file system can swap two names: a
// reader of `target` sees the old content or the new, never a mix and never nothing. Whatever was at `target`
// ends up at `replacement`'s path for the caller to remove; when nothing was there, `replacement` is simply
// renamed. Both paths must be in the same folder. Throws FileError and leaves both names as they were.
void swapIntoPlace(const std::filesystem::path& replacement, const std::filesystem::path& target);

} // namespace Platform
