#pragma once

// The name a new file of ours takes when the one it would have is taken: "<base>", then "<base> 2", "<base> 3", …
// A take started within the same second as another and the file an export proposes are both numbered so.

#include "Platform/foundation/NameFromWords.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace App::FreeName {

// The first of `base`, "`base` 2", "`base` 3", … that `taken` lets go, asked in that order; none when it claims the
// first ten thousand (a folder rarely holds so many, but a rule may refuse every number alike). Each is of at most
// `maximumBytes`: `base` is cut at a whole character to leave room for its number (the caller keeps room for what
// follows, an extension).
std::optional<std::string> first(const std::string& base, const std::function<bool(const std::string&)>& taken,
                                 std::size_t maximumBytes = Platform::NameFromWords::maximumFileNameBytes);

// Whether anything stands at `path`: a file, a folder, a link (one to nothing too). A folder that cannot be read says
// nothing stands there. Reads the disk: not on the main thread.
bool occupied(const std::filesystem::path& path);

} // namespace App::FreeName
