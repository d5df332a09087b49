#pragma once

// The user's cache folder (`XDG_CACHE_HOME`) in a fresh folder of the caller's own while the value lives: what the
// code under test keeps there starts empty and goes with it. The variable is put back as it was.

#include "tests/support/TempDir.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace TestSupport {

class OwnCacheFolder {
public:
    OwnCacheFolder() {
        if (const char* before = std::getenv("XDG_CACHE_HOME")) before_ = before;
        setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
    }
    ~OwnCacheFolder() { before_ ? setenv("XDG_CACHE_HOME", before_->c_str(), 1) : unsetenv("XDG_CACHE_HOME"); }
    OwnCacheFolder(const OwnCacheFolder&) = delete;
    OwnCacheFolder& operator=(const OwnCacheFolder&) = delete;

private:
    TempDir folder_;
    std::optional<std::string> before_;
};

} // namespace TestSupport
