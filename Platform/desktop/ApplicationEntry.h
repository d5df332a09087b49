#pragma once

// The application's place on the user's desktop: a desktop entry in the user's applications folder that opens
// its addresses and documents, the MIME type of its document (a shared-mime-info package in the user's data
// folder), and the entry made the user's default for both in mimeapps.list. Per user, no root.
//
// An entry may be D-Bus activatable: its name is then the application's name on the session bus (reverse DNS,
// "com.pallimor.Pallimor"), the entry says `DBusActivatable=true`, and a D-Bus service file beside it tells the bus
// how to start the program. A desktop that activates such an entry calls the running (or bus-started) application's
// `org.freedesktop.Application` interface and hands it the addresses with `Open`, so an address (a sign-in callback
// with its token) never appears on a command line that every local user can read in /proc. A desktop that runs the
// entry's Exec line instead starts its opener (`ApplicationEntry::opener`), a launcher that hands the addresses on
// without a command line.
//
// Each file is written only when what is there differs (missing, or left by an older build or another place of
// the executable), so a launch that changes nothing writes nothing. The desktop's caches are refreshed with
// update-desktop-database and update-mime-database where those tools exist; without them the desktop reads the
// files at its next start, which is no error.
//
// Blocks on the disk and on the tools: call from a pool job. Throws FileError.

#include <filesystem>
#include <string>
#include <vector>

namespace Platform {

struct DocumentType {
    std::string mimeType; // "application/x-pallimor-project"
    std::string comment;
    std::string glob;        // "*.pallimor"
    std::string subClassOf;  // "inode/directory" for a folder document
    std::string packageName; // the package file's name without ".xml"
};

struct ApplicationEntry {
    std::string entryName; // the desktop file's name without ".desktop"
    std::string applicationName;
    std::string comment;
    std::filesystem::path executable;
    // What the entry's Exec line starts with the addresses and documents to open: a launcher that keeps them off the
    // executable's command line. The executable itself when empty. The D-Bus service file always starts the
    // executable, and hands it nothing on its command line.
    std::filesystem::path opener;
    std::vector<std::string> schemes; // "pallimor"
    std::vector<DocumentType> documents;
    bool dbusActivatable = false;
    // Names an earlier build wrote the entry under; such a file is removed when it is exactly what this entry
    // would have been without D-Bus activation (left by an older build of ours), never otherwise.
    std::vector<std::string> formerEntryNames;
    // Names of scheme handlers (Platform/desktop/SchemeHandlerEntry.h) an earlier build registered for the entry's
    // schemes; such a file is removed when it is exactly what that build wrote for this executable, never otherwise.
    std::vector<std::string> formerSchemeHandlerNames;

    // Every MIME type the entry opens: the schemes' handlers, then the documents'.
    std::vector<std::string> mimeTypes() const;
};

// Throws FileError(EINVAL) when the opener's path holds a control character no desktop entry can carry.
std::string applicationDesktopEntry(const ApplicationEntry& entry);
// The session bus's service file for a D-Bus activatable entry: its name, and the program started in service
// mode (`--gapplication-service`). Throws FileError(EINVAL) for a control character in the executable's path.
std::string dbusServiceFile(const ApplicationEntry& entry);
std::string mimePackage(const DocumentType& document);

struct EntryUpdate {
    bool entryWritten = false;
    bool mimeWritten = false;
    bool defaultsWritten = false;
    bool serviceWritten = false;
};

EntryUpdate installApplicationEntry(const ApplicationEntry& entry);

// Removes the user's own desktop entry `entryName` and its D-Bus service file where the program it starts is gone (an
// absolute path with nothing there): what a build wrote before its folder was removed. They would otherwise shadow an
// installation's entry and service of the same name, and every activation would fail. A file that starts a program
// that is there, or one found on PATH, or that names none this can read, stays. Returns whether anything went.
// Throws nothing: a file that cannot be read or removed stays as it is.
bool removeEntryOfMissingProgram(const std::string& entryName);
// The program a D-Bus service file's Exec line starts, unquoted as the bus reads it; empty when there is none.
std::filesystem::path serviceProgram(const std::string& serviceFile);

} // namespace Platform
