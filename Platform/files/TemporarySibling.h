#pragma once

// The name a file has while it is written whole and then renamed into place (`writeAtomically`, `AtomicFileWriter`):
// ".<name>.<a 12-character token>.tmp" in the file's own folder, hidden, and never the name of another writer's. A
// name with no room left for what this adds is cut at a whole character first (the token keeps it apart), so that
// any name a folder holds can be written.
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
// cleaner finds what a killed writer left by it), as cut when it was too long to hold both; none for a name of any
// other shape.
std::optional<std::string> temporarySiblingTarget(const std::string& name);

} // namespace Platform
