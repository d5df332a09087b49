#pragma once

// A folder only this user can enter, for the sockets through which this user's own processes find each other.
//
// It is `$XDG_RUNTIME_DIR` when that is set (the session's folder, which the login manager makes private), or
// else "pallimor-runtime" in the user's own cache folder (`$XDG_CACHE_HOME`, default `~/.cache`), created 0700
// when missing: never a name in the shared temporary folder, where another local user could make it first. Either
// folder is checked before every use, and refused unless it is a real folder (no link) owned by this user with no
// access for group or others. An entry inside (a socket) is refused unless this user owns it. A refusal is never
// repaired silently: whatever is there stays as it is, and nothing of ours goes in.
//
// Plain system calls that do not block; any thread.

#include "Platform/foundation/Error.h"

#include <filesystem>

namespace Platform {

class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder() = delete;

    class Refused : public ErrorOf<Refused> {
    public:
        Refused(const std::filesystem::path& path, const std::string& reason);
    };

    // Where the folder is; nothing is created or checked.
    static std::filesystem::path location();
    // The folder, created when missing, and checked. Throws Refused.
    static std::filesystem::path path();
    // Creates `folder` (0700; missing parents with the default mode) when it is missing, then checks it. Throws
    // Refused.
    static void prepare(const std::filesystem::path& folder);
    // Throws Refused unless `folder` is a folder (not a link) owned by this user with mode 0700 or stricter.
    static void requirePrivate(const std::filesystem::path& folder);
    // Throws Refused when `entry` exists and is a link or is owned by another user. A missing entry is fine.
    static void requireOwnEntry(const std::filesystem::path& entry);
};

} // namespace Platform
