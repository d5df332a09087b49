#pragma once

// One spelling for a file handed to the application, whichever way it came (a start's argument, the single-instance
// channel, `Open` on the session bus): "/a/./b/../x.pallimor/" and "/a/x.pallimor" name one bundle, so they must
// read alike for the import to tell a bundle handed twice, and a folder named with a trailing slash keeps its
// extension. Lexical only: nothing is read from the disk.

#include <filesystem>
#include <string>

namespace App {

// `path` with "." and ".." steps resolved and without a trailing separator; the root stays the root. A relative
// path stays relative.
std::string handedPath(const std::filesystem::path& path);

} // namespace App
