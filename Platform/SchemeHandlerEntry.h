#pragma once

// Makes the desktop hand addresses of a URL scheme ("pallimor://...") to this program: a desktop entry in the
// user's applications folder whose MimeType is "x-scheme-handler/<scheme>", made the user's default handler in
// mimeapps.list. The browser then starts the program with the address as its argument. Per user, no root.
// Blocks on the disk; throws FileError.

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

void installSchemeHandler(const SchemeHandlerEntry& entry);

} // namespace Platform
