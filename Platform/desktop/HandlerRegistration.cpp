#include "Platform/desktop/HandlerRegistration.h"

#include "Platform/desktop/SchemeHandlerEntry.h"
#include "Platform/files/FileReading.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace Platform {

namespace {

// Desktop entries and mimeapps.list are a few hundred bytes; anything far larger is not one to trust.
constexpr std::size_t entryReadLimit = std::size_t(1) << 20;

std::string textOf(const std::filesystem::path& path) {
    try {
        if (!isRegularFile(path, LinkPolicy::follow)) return {};
        return readRegularFile(path, LinkPolicy::follow, entryReadLimit);
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<std::filesystem::path> systemDataFolders() {
    const char* value = std::getenv("XDG_DATA_DIRS");
    std::string list = (value != nullptr && *value != '\0') ? value : "/usr/local/share:/usr/share";
    std::vector<std::filesystem::path> folders;
    std::istringstream stream(list);
    for (std::string folder; std::getline(stream, folder, ':');)
        if (std::filesystem::path(folder).is_absolute()) folders.emplace_back(folder);
    return folders;
}

// Every place a desktop file of this name is read from, the user's own first.
std::vector<std::filesystem::path> entryPlaces(const std::string& entryName) {
    std::vector<std::filesystem::path> places{userApplicationsFolder() / (entryName + ".desktop")};
    for (const auto& folder : systemDataFolders()) places.push_back(folder / "applications" / (entryName + ".desktop"));
    return places;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// An entry that starts a program which is there (or one found on PATH) and is neither this executable nor its
// opener. An entry whose absolute program is gone is a leftover of a removed build: replacing it loses nothing.
bool startsAnotherWorkingProgram(const std::string& entryText, const HandlerRegistration::Request& request) {
    std::filesystem::path program = HandlerRegistration::execProgram(entryText);
    if (program.empty()) return false;
    if (!program.is_absolute()) return true;
    std::error_code error;
    if (!std::filesystem::is_regular_file(program, error)) return false;
    return !sameFile(program, request.executable) && (request.opener.empty() || !sameFile(program, request.opener));
}

// The first desktop file named in the user's defaults for `mimeType`, or empty.
std::string defaultEntry(const std::string& mimeappsList, const std::string& mimeType) {
    std::istringstream stream(mimeappsList);
    bool inDefaults = false;
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.front() == '[') {
            inDefaults = line == "[Default Applications]";
            continue;
        }
        if (!inDefaults || !line.starts_with(mimeType + "=")) continue;
        std::string value = line.substr(mimeType.size() + 1);
        return value.substr(0, value.find(';'));
    }
    return {};
}

std::optional<std::filesystem::path> workingEntryOfAnother(const std::string& entryName,
                                                           const HandlerRegistration::Request& request) {
    for (const auto& place : entryPlaces(entryName)) {
        std::string text = textOf(place);
        if (!text.empty() && startsAnotherWorkingProgram(text, request)) return place;
    }
    return std::nullopt;
}

std::string withoutValueEscapes(const std::string& value) {
    std::string plain;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            plain += value[i];
            continue;
        }
        char next = value[++i];
        switch (next) {
        case 's':
            plain += ' ';
            break;
        case 'n':
            plain += '\n';
            break;
        case 't':
            plain += '\t';
            break;
        case 'r':
            plain += '\r';
            break;
        default:
            plain += next;
        }
    }
    return plain;
}

} // namespace

std::filesystem::path HandlerRegistration::execProgram(const std::string& desktopEntry) {
    std::istringstream stream(desktopEntry);
    std::string line;
    while (std::getline(stream, line) && !line.starts_with("Exec=")) {
    }
    if (!line.starts_with("Exec=")) return {};
    std::string command;
    std::string escaped = withoutValueEscapes(line.substr(5));
    for (size_t i = 0; i < escaped.size(); ++i) {
        command += escaped[i];
        if (escaped[i] == '%' && i + 1 < escaped.size() && escaped[i + 1] == '%') ++i; // "%%" is a plain "%"
    }
    if (!command.starts_with('"')) return command.substr(0, command.find(' '));
    std::string program;
    for (size_t i = 1; i < command.size(); ++i) {
        if (command[i] == '"') return program;
        if (command[i] == '\\' && i + 1 < command.size()) ++i;
        program += command[i];
    }
    return {}; // no closing quote: not a command line the desktop would run
}

std::optional<std::filesystem::path> HandlerRegistration::writableByOthers(const std::filesystem::path& executable,
                                                                           uid_t user) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::canonical(executable, error);
    if (error) return executable;
    std::filesystem::path step;
    for (const auto& part : resolved) {
        step /= part;
        struct stat status {};
        if (::lstat(step.c_str(), &status) != 0) return step;
        if (openToOthers(status.st_uid, status.st_mode, user)) return step;
    }
    return std::nullopt;
}

bool HandlerRegistration::openToOthers(uid_t owner, mode_t mode, uid_t user) {
    // A group may hold other users; the sticky bit keeps others from removing our entries, not from making the name
    // again after we removed it.
    return (owner != user && owner != 0) || (mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::string HandlerRegistration::explanation() const {
    if (verdict != Verdict::foldersOpenToOthers) return {};
    return "pallimor: the desktop entry and the pallimor: handler are not registered for this program: other users "
           "can write " +
           detail.string() + " (install the package, or build in a folder only you can write)";
}

HandlerRegistration HandlerRegistration::decide(const Request& request) {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::canonical(request.executable, error);
    if (error) return {Verdict::foldersOpenToOthers, request.executable};

    auto installedEntry =
        executable.parent_path().parent_path() / "share" / "applications" / (request.installedEntryName + ".desktop");
    if (isRegularFile(installedEntry, LinkPolicy::follow)) return {Verdict::installed, installedEntry};

    if (auto open = writableByOthers(executable, ::geteuid())) return {Verdict::foldersOpenToOthers, *open};
    if (!request.opener.empty())
        if (auto open = writableByOthers(request.opener, ::geteuid())) return {Verdict::foldersOpenToOthers, *open};

    for (const auto& name : {request.entryName, request.installedEntryName})
        if (auto other = workingEntryOfAnother(name, request)) return {Verdict::otherHandler, *other};

    std::string defaults = textOf(userConfigFolder() / "mimeapps.list");
    for (const auto& type : request.mimeTypes) {
        std::string chosen = defaultEntry(defaults, type);
        if (chosen.empty() || chosen == request.entryName + ".desktop" || !chosen.ends_with(".desktop")) continue;
        std::string name = chosen.substr(0, chosen.size() - 8);
        if (auto other = workingEntryOfAnother(name, request)) return {Verdict::otherHandler, *other};
    }
    return {};
}

} // namespace Platform
