#pragma once

// Which executable may write the user's own desktop entry, MIME package and default handlers.
//
// An installed Pallimor gets its entry, its MIME type and its "pallimor:" scheme from the package; a per-user copy
// would only shadow them. A Pallimor run from a build folder may stand in for them, but the entry it writes keeps
// naming its path after the folder is gone: if another user can write any folder on the way to the binary, that
// user can put a program of their own there and receive the next "pallimor:" address (a sign-in token) or bundle.
// And a build folder is a path that can go away: it never takes the place of a handler that works.
//
// Blocks on the disk (a few stats and two small files): call from a pool job.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

struct HandlerRegistration {
    enum class Verdict {
        allowed,             // write the per-user files
        installed,           // the installation's own entry serves this executable
        foldersOpenToOthers, // another user can write `detail`, on the way to the executable
        otherHandler,        // `detail` (an entry) already handles these types for another program
    };

    struct Request {
        std::filesystem::path executable;
        std::string installedEntryName; // the installation's desktop file, without ".desktop": "pallimor"
        std::string entryName;          // the per-user desktop file this registration would write
        std::vector<std::string> mimeTypes;
        // The launcher the entry starts in the executable's place (Platform/desktop/ApplicationEntry.h), if any: an
        // entry that starts it is this program's own, and it must be as safe from other users as the executable.
        std::filesystem::path opener;
    };

    Verdict verdict = Verdict::allowed;
    std::filesystem::path detail;

    bool allowed() const { return verdict == Verdict::allowed; }
    // One line for a refusal worth telling (folders open to others); empty otherwise.
    std::string explanation() const;

    static HandlerRegistration decide(const Request& request);

    // The first of the executable's folders, from the root down, or the executable itself, that a user other than
    // `user` (and root) can write: owned by another user, or writable by its group or by everyone (a sticky folder
    // such as /tmp included: another user may make the folder's name again once ours is removed).
    static std::optional<std::filesystem::path> writableByOthers(const std::filesystem::path& executable, uid_t user);
    // The rule for one folder (or file): true when a user other than `user` and root can change what is in it.
    static bool openToOthers(uid_t owner, mode_t mode, uid_t user);
    // The program an entry's Exec line starts, as written by this system or by hand; empty when there is none.
    static std::filesystem::path execProgram(const std::string& desktopEntry);
};

} // namespace Platform
