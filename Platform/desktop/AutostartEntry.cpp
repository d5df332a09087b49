#include "Platform/desktop/AutostartEntry.h"

#include "Platform/desktop/HandlerRegistration.h"
#include "Platform/desktop/SchemeHandlerEntry.h"
#include "Platform/files/FileReading.h"
#include "Platform/files/FileWriting.h"
#include "Platform/foundation/PlatformLog.h"

#include <cerrno>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace Platform {

namespace {

// An autostart entry is a few lines; anything larger is not ours.
constexpr std::size_t autostartEntrySizeLimit = 64 * 1024;

bool switchesItselfOff(const std::string& text) {
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return true;
    }
    return false;
}

} // namespace

AutostartRefused::AutostartRefused(const std::filesystem::path& executable, std::filesystem::path detail)
    : ErrorOf("Pallimor cannot start at login from " + executable.string() + ": other users can write " +
              detail.string() + " (install the package, or build in a folder only you can write)"),
      detail_(std::move(detail)) {}

std::filesystem::path AutostartEntry::standardFile(const std::string& name) {
    return userConfigFolder() / "autostart" / (name + ".desktop");
}

std::string autostartDesktopEntry(const AutostartEntry& entry) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           entry.applicationName + "\nExec=" + quotedExecArgument(entry.executable.string()) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool isAutostartEnabled(const std::filesystem::path& file) {
    try {
        return !switchesItselfOff(readRegularFile(file, LinkPolicy::follow, autostartEntrySizeLimit));
    } catch (const FileError& error) {
        // No entry (nor a folder for one) is simply "off"; an entry that cannot be read is worth a line.
        const bool absent = error.errorNumber() == ENOENT || error.errorNumber() == ENOTDIR;
        if (!absent) qCWarning(platformLog, "autostart entry unreadable: %s", error.what());
        return false;
    }
}

void enableAutostart(const AutostartEntry& entry) {
    if (auto open = HandlerRegistration::writableByOthers(entry.executable, ::geteuid()))
        throw AutostartRefused(entry.executable, *open);
    auto folder = entry.file.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw FileError("create folder", folder, error.value());
    writeAtomically(entry.file, autostartDesktopEntry(entry));
}

void disableAutostart(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::remove(file, error);
    if (error && error.value() != ENOENT) throw FileError("remove", file, error.value());
}

} // namespace Platform
