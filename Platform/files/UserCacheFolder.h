#pragma once

// The user's own cache folder, where what can be made again is kept between runs: `$XDG_CACHE_HOME`, or `~/.cache`
// when that is unset or not absolute (a relative value is invalid by the XDG rules and is ignored like an unset one).
// Nothing is created or checked.
//
// Safe from any thread.

#include <filesystem>

namespace Platform {

std::filesystem::path userCacheFolder();

} // namespace Platform
