#pragma once

// The pieces of the user's desktop files: the user's applications and configuration folders, an Exec line's
// quoting, the defaults of mimeapps.list, and a scheme handler's entry (a desktop entry whose MimeType is
// "x-scheme-handler/<scheme>"). The program no longer registers such an entry, which put the address on its command
// line (Platform/desktop/ApplicationEntry.h registers a D-Bus activatable one); its text tells an older build's file
// apart.

#include <filesystem>
#include <string>

namespace Platform {

struct SchemeHandlerEntry {
    std::string scheme;    // "pallimor"
    std::string entryName; // the desktop file's name without ".desktop"
    std::string applicationName;
    std::filesystem::path executable;
};

// `$XDG_DATA_HOME/applications` and `$XDG_CONFIG_HOME` (or their defaults under the home folder).
std::filesystem::path userApplicationsFolder();
std::filesystem::path userConfigFolder();

// One argument of a desktop entry's Exec line: in double quotes, inside which ", `, $ and \ take a backslash, and
// the value's own escape rule doubles every backslash once more; a "%" is doubled; a newline, tab or carriage
// return is written as the value's escape for it. Throws FileError(EINVAL) for any other control character,
// which a desktop entry cannot carry.
std::string quotedExecArgument(const std::string& argument);

// The text of the desktop entry; the executable is quoted as the desktop-entry format requires.
std::string schemeHandlerDesktopEntry(const SchemeHandlerEntry& entry);
// `mimeapps.list` with the scheme's default set to the entry, every other line kept as it was.
std::string withDefaultHandler(const std::string& mimeappsList, const std::string& scheme,
                               const std::string& entryName);
// The same for any MIME type ("x-scheme-handler/pallimor", "application/x-pallimor-project").
std::string withDefaultApplication(const std::string& mimeappsList, const std::string& mimeType,
                                   const std::string& entryName);
// One argument of a desktop entry's Exec line, quoted as the format requires.
std::string desktopExecArgument(const std::string& argument);

} // namespace Platform
