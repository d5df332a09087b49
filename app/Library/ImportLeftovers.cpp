#include "app/Library/ImportLeftovers.h"

#include "Platform/foundation/TextFormat.h"
#include "app/Common/AppLog.h"

#include <optional>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace App::ImportLeftovers {
namespace {

namespace fs = std::filesystem;

const std::string stemPrefix = "Imported-";

// The stem a marker's name gives ("Imported-<UUID>"), when the name is a marker's; none for any other name.
std::optional<std::string> markedStem(const std::string& name) {
    const std::string suffix = markerSuffix;
    if (name.size() <= stemPrefix.size() + suffix.size() || !name.starts_with(stemPrefix) || !name.ends_with(suffix))
        return std::nullopt;
    std::string stem = name.substr(0, name.size() - suffix.size());
    std::string uuid = stem.substr(stemPrefix.size());
    auto parsed = Platform::parseUuidString(uuid);
    if (!parsed || Platform::uuidString(*parsed) != uuid) return std::nullopt;
    return stem;
}

// The marker's content, a project id; none when it holds nothing of the kind.
std::optional<std::string> projectIdIn(int fd) {
    char buffer[64];
    ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return std::nullopt;
    std::string text(buffer, std::size_t(got));
    auto id = Platform::parseUuidString(text);
    if (!id) return std::nullopt;
    return Platform::uuidString(*id);
}

// Every regular file of the folder whose name begins with "<stem>." other than the marker itself.
void removeCopies(const fs::path& folder, const std::string& stem) {
    const std::string prefix = stem + ".";
    const std::string marker = stem + markerSuffix;
    std::vector<fs::path> copies;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || name == marker) continue;
        if (fs::is_regular_file(fs::symlink_status(it->path(), error))) copies.push_back(it->path());
    }
    for (const auto& copy : copies) fs::remove(copy, error);
}

// Settles one unlocked marker; true when it removed a killed import's copies.
bool settle(const Editor::ProjectStore& store, const fs::path& marker, const std::string& stem) {
    auto held = Platform::HeldMarker::takeOverIfFree(marker);
    if (!held) return false;
    // The id is written before the first copy, so a marker without one has no copies; with one, the copies stay when
    // the project they were made for made it into the store.
    auto projectId = projectIdIn(held->fd());
    bool removing = projectId && !store.recording(*projectId);
    if (removing) {
        qCWarning(appLibraryLog, "removing what an unfinished import left: %s.*",
                  (marker.parent_path() / stem).c_str());
        removeCopies(marker.parent_path(), stem);
    }
    ::unlink(marker.c_str());
    return removing;
}

} // namespace

Marker::Marker(const fs::path& mediaDirectory, const std::string& stem, const std::string& projectId)
    : path_(mediaDirectory / (stem + markerSuffix)) {
    // The sweep trusts the marker only as far as it outlives what it marks: a power cut keeps the copies.
    try {
        held_.emplace(Platform::HeldMarker::write(path_, projectId));
    } catch (...) {
        ::unlink(path_.c_str());
        throw;
    }
}

Marker::~Marker() { ::unlink(path_.c_str()); }

int sweep(const Editor::ProjectStore& store, const fs::path& mediaDirectory) {
    std::vector<std::pair<fs::path, std::string>> markers;
    std::error_code error;
    for (fs::directory_iterator it(mediaDirectory, error), end; !error && it != end; it.increment(error))
        if (auto stem = markedStem(it->path().filename().string())) markers.emplace_back(it->path(), *stem);
    int removed = 0;
    for (const auto& [marker, stem] : markers)
        if (settle(store, marker, stem)) ++removed;
    return removed;
}

} // namespace App::ImportLeftovers
