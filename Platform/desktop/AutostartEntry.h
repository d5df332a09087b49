#pragma once

// Starts a program when the user logs in to the desktop: a desktop entry in the user's XDG autostart folder
// (`$XDG_CONFIG_HOME/autostart`, by default `~/.config/autostart`). Desktops honour an entry that says
// "Hidden=true" or "X-GNOME-Autostart-enabled=false" as switched off, so such an entry does not count as on.
// Per user, no root. Every function blocks on the disk.
//
// The entry names the executable by its path and runs it at every login, long after the folder it came from may
// be gone: a path another user can write (a build in the shared temporary folder) would let that user put a
// program of their own there, to be started in this user's session. Such a path is refused, by the same rule that
// keeps it from handling "pallimor:" addresses (HandlerRegistration).

#include "Platform/foundation/Error.h"

#include <filesystem>
#include <string>

namespace Platform {

struct AutostartEntry {
    std::filesystem::path file; // `<autostart folder>/<name>.desktop`
    std::string applicationName;
    std::filesystem::path executable;

    // `$XDG_CONFIG_HOME/autostart/<name>.desktop`.
    static std::filesystem::path standardFile(const std::string& name);
};

// Why an executable may not start at login: another user can write `detail`, on the way to it.
class AutostartRefused : public ErrorOf<AutostartRefused> {
public:
    AutostartRefused(const std::filesystem::path& executable, std::filesystem::path detail);

    const std::filesystem::path& detail() const { return detail_; }

private:
    std::filesystem::path detail_;
};

// The text of the entry; the executable is quoted as the desktop-entry format requires.
std::string autostartDesktopEntry(const AutostartEntry& entry);

// True when the entry's file is a regular file that does not switch itself off. Never throws: an unreadable
// entry is not on.
bool isAutostartEnabled(const std::filesystem::path& file);
// Writes the entry (atomically, making the folder when missing). Throws AutostartRefused, before anything is
// written, when another user can write the executable or a folder on the way to it; FileError otherwise.
void enableAutostart(const AutostartEntry& entry);
// Removes the entry; nothing there is fine. Throws FileError.
void disableAutostart(const std::filesystem::path& file);

} // namespace Platform
