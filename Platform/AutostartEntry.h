#pragma once

// Starts a program when the user logs in to the desktop: a desktop entry in the user's XDG autostart folder
// (`$XDG_CONFIG_HOME/autostart`, by default `~/.config/autostart`). Desktops honour an entry that says
// "Hidden=true" or "X-GNOME-Autostart-enabled=false" as switched off, so such an entry does not count as on.
// Per user, no root. Every function blocks on the disk.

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

// The text of the entry; the executable is quoted as the desktop-entry format requires.
std::string autostartDesktopEntry(const AutostartEntry& entry);

// True when the entry's file is a regular file that does not switch itself off. Never throws: an unreadable
// entry is not on.
bool isAutostartEnabled(const std::filesystem::path& file);
// Writes the entry (atomically, making the folder when missing). Throws FileError.
void enableAutostart(const AutostartEntry& entry);
// Removes the entry; nothing there is fine. Throws FileError.
void disableAutostart(const std::filesystem::path& file);

} // namespace Platform
