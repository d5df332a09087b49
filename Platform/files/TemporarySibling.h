#pragma once

// The name a file has while it is written whole and then renamed into place (`writeAtomically`, `AtomicFileWriter`):
// ".<name>.<a 12-character token>.tmp" in the file's own folder, hidden, and never the name of another writer's. The
// folder must hold that name as well as the file's, so a name made to fit leaves room for what it adds.
//
// Safe from any thread.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace Platform {

// Bytes the temporary's name adds to the file's: "." before it, "." with the token and ".tmp" after.
inline constexpr std::size_t temporarySiblingExtraBytes = 18;

// A new temporary name beside `path`; nothing is made on the disk.
std::filesystem::path temporarySibling(const std::filesystem::path& path);

// The name of the file a temporary of that shape was made for, read from the temporary's own name (a folder's
// cleaner finds what a killed writer left by it); none for a name of any other shape.
std::optional<std::string> temporarySiblingTarget(const std::string& name);

} // namespace Platform
