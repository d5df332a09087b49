#pragma once

// `writeAtomically` for a file that only its user may read (0600): documents that hold share links or other
// things of the user's.

#include <filesystem>
#include <string_view>

namespace Platform {

// As `writeAtomically`, the new file made 0600. Throws FileError.
void writeAtomicallyPrivate(const std::filesystem::path& path, std::string_view bytes);

} // namespace Platform
