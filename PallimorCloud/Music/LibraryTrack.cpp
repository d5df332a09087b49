#include "PallimorCloud/Music/LibraryTrack.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cmath>
#include <regex>

namespace PallimorCloud {

namespace {

std::vector<std::string> stringsIfPresent(const Platform::JsonReader& json, const std::string& key) {
    std::vector<std::string> strings;
    if (auto array = json.optional(key)) {
        for (const Platform::JsonReader& element : array->elements()) strings.push_back(element.string());
    }
    return strings;
}

bool isSlug(const std::string& id) {
    static const std::regex pattern("^[a-z0-9]+(-[a-z0-9]+)*$");
    return std::regex_match(id, pattern);
}

} // namespace

LibraryTrack LibraryTrack::read(const Platform::JsonReader& json) {
    LibraryTrack track;
    track.id = json.string("id");
    track.title = json.string("title");
    track.artist = json.optionalString("artist").value_or("");
    track.duration = json.number("duration");
    track.moods = stringsIfPresent(json, "moods");
    track.genres = stringsIfPresent(json, "genres");
    track.file = json.string("file");
    track.preview = json.optionalString("preview");
    track.licence = json.optionalString("licence").value_or("");
    track.source = json.optionalString("source");
    return track;
}

Platform::json LibraryTrack::toJson() const {
    Platform::json json = {{"id", id},       {"title", title},   {"artist", artist}, {"duration", duration},
                           {"moods", moods}, {"genres", genres}, {"file", file},     {"licence", licence}};
    if (preview) json["preview"] = *preview;
    if (source) json["source"] = *source;
    return json;
}

bool LibraryTrack::isWellFormed() const {
    if (!isSlug(id) || title.empty()) return false;
    // NaN fails this comparison too, so a length that is not a number is refused with the rest.
    if (!(duration > 0) || !std::isfinite(duration)) return false;
    if (!isSafeLibraryPath(file)) return false;
    if (preview && !isSafeLibraryPath(*preview)) return false;
    const std::string extension = QString::fromStdString(libraryPathExtension(file)).toLower().toStdString();
    return extension == "mp3" || extension == "m4a" || extension == "aac" || extension == "wav";
}

bool isSafeLibraryPath(const std::string& path) {
    static const std::regex pattern("^[A-Za-z0-9._-]+(/[A-Za-z0-9._-]+)*$");
    if (!std::regex_match(path, pattern)) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string segment = path.substr(start, end - start);
        if (segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string libraryPathExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = last.rfind('.');
    // A name that starts with its only dot (".mp3") is a hidden file without an extension, as paths treat it.
    if (dot == std::string::npos || dot == 0) return {};
    return last.substr(dot + 1);
}

} // namespace PallimorCloud
