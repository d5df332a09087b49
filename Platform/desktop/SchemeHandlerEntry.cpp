#include "Platform/desktop/SchemeHandlerEntry.h"

#include "Platform/files/FileReading.h"
#include "Platform/files/FileWriting.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace Platform {

namespace {

std::filesystem::path xdgFolder(const char* variable, const char* fallbackUnderHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && std::filesystem::path(value).is_absolute()) return value;
    const char* home = std::getenv("HOME");
    std::filesystem::path base = (home != nullptr && *home != '\0') ? home : QDir::homePath().toStdString();
    return base / fallbackUnderHome;
}

} // namespace

// An Exec argument in double quotes; inside them ", `, $ and \ take a backslash, and the value's own escape rule
// doubles every backslash once more. A "%" is doubled. A newline, tab or carriage return takes the value's own
// escape ("\n"), which gives the character back to the argument; any other control character has no escape in a
// desktop entry, and written raw it would end the line or hide in it, so such an argument is refused.
std::string quotedExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n' || c == '\t' || c == '\r') {
            quoted += c == '\n' ? "\\n" : c == '\t' ? "\\t" : "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            throw FileError("write a desktop entry with a control character in", "its Exec line", EINVAL);
        } else if (c == '"' || c == '`' || c == '$') {
            quoted += "\\\\";
            quoted += c;
        } else if (c == '\\') {
            quoted += "\\\\\\\\";
        } else if (c == '%') {
            quoted += "%%"; // a lone "%" would start a field code
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

} // namespace

std::filesystem::path userApplicationsFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share") / "applications"; }

std::filesystem::path userConfigFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string schemeHandlerDesktopEntry(const SchemeHandlerEntry& entry) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           entry.applicationName +
           "\n"
           "Exec=" +
           quotedExecArgument(entry.executable.string()) +
           " %u\n"
           "NoDisplay=true\n"
           "Terminal=false\n"
           "MimeType=x-scheme-handler/" +
           entry.scheme + ";\n";
}

std::string desktopExecArgument(const std::string& argument) { return quotedExecArgument(argument); }

std::string withDefaultHandler(const std::string& mimeappsList, const std::string& scheme,
                               const std::string& entryName) {
    return withDefaultApplication(mimeappsList, "x-scheme-handler/" + scheme, entryName);
}

std::string withDefaultApplication(const std::string& mimeappsList, const std::string& mimeType,
                                   const std::string& entryName) {
    const std::string group = "[Default Applications]";
    const std::string& key = mimeType;
    const std::string setting = key + "=" + entryName + ".desktop";
    std::string result;
    bool inGroup = false;
    bool written = false;
    for (const auto& line : lines(mimeappsList)) {
        bool groupHeader = !line.empty() && line.front() == '[';
        if (groupHeader && inGroup && !written) {
            result += setting + "\n";
            written = true;
        }
        if (groupHeader) inGroup = line == group;
        if (inGroup && line.rfind(key + "=", 0) == 0) {
            if (!written) result += setting + "\n";
            written = true;
            continue;
        }
        result += line + "\n";
    }
    if (!written) {
        if (!inGroup) result += group + "\n";
        result += setting + "\n";
    }
    return result;
}

} // namespace Platform
