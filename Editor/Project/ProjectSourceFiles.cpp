#include "Editor/Project/ProjectSourceFiles.h"

#include "Editor/Foundation/RawValueEnum.h"
#include "Platform/files/CursorTelemetryFiles.h"
#include "Platform/files/TakeCompanions.h"
#include "Platform/foundation/NameFromWords.h"

#include <algorithm>

namespace Editor::ProjectSourceFiles {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t longestKey = 64;

bool isKeyCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

template <std::size_t N>
bool isListed(const std::array<std::string_view, N>& list, std::string_view extension) {
    return std::find(list.begin(), list.end(), extension) != list.end();
}

// `name` in the recording's folder, provided it stays a plain name there.
std::optional<fs::path> besideRecording(const fs::path& primary, const std::string& name) {
    fs::path folder = primary.parent_path();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
    fs::path result = folder / name;
    if (result.parent_path() != folder) return std::nullopt;
    return result;
}

std::optional<fs::path> companion(const fs::path& primary, std::string_view key, std::string_view suffix) {
    if (!stem(primary, key)) return std::nullopt;
    const fs::path file = Platform::takeCompanions.addedSourceFile(primary, std::string(key) + std::string(suffix));
    return besideRecording(primary, file.filename().string());
}

std::optional<fs::path> addedCompanion(const fs::path& primary, std::string_view id, std::string_view suffix) {
    if (!isAddedSourceID(id)) return std::nullopt;
    return companion(primary, id, suffix);
}

constexpr std::string_view inProgressMark = ".incomplete";

// The ends of an added source's copies in progress: its media, an added recording's facecam movie and pointer track.
std::vector<std::string> copyInProgressEnds() {
    std::vector<std::string> ends;
    auto add = [&ends](std::string_view before, std::string_view extension) {
        ends.push_back(std::string(before) + std::string(inProgressMark) + "." + std::string(extension));
    };
    for (std::string_view extension : videoExtensions) add("", extension);
    for (std::string_view extension : audioExtensions) add("", extension);
    add(".facecam", "mov");
    add(".cursor", "json");
    return ends;
}
const std::vector<std::string> copyEnds = copyInProgressEnds();

// Whether `name` is `<any stem>.source-<id><end>` with an added source's id.
bool endsAddedSourceFile(std::string_view name, std::string_view end) {
    if (!name.ends_with(end)) return false;
    const std::string_view stem = name.substr(0, name.size() - end.size());
    const std::string_view marker = Platform::takeCompanions.addedSource;
    const std::size_t at = stem.rfind(marker);
    return at != std::string_view::npos && at > 0 && isAddedSourceID(stem.substr(at + marker.size()));
}

bool isDigestDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// An earlier copy's name where the whole did not fit: the target's name cut, "~" and the digest's hexadecimal digits,
// then ".incomplete" and the extension of a video, a facecam movie or a pointer track, within a few bytes of the
// longest name a file can have (the cut took all the room but part of a character).
bool isEarlierLongCopyInProgress(std::string_view name) {
    constexpr std::size_t digestDigits = Platform::NameFromWords::shortenedMarkBytes - 1;
    constexpr std::size_t shortestName = Platform::NameFromWords::maximumFileNameBytes - 12;
    if (name.size() < shortestName) return false;
    for (std::string_view extension : {".mp4", ".mov", ".m4v", ".json"}) {
        const std::string end = std::string(inProgressMark) + std::string(extension);
        if (!name.ends_with(end)) continue;
        const std::string_view stem = name.substr(0, name.size() - end.size());
        const std::string_view digest = stem.substr(stem.size() - digestDigits);
        return stem[stem.size() - digestDigits - 1] == '~' && std::all_of(digest.begin(), digest.end(), isDigestDigit);
    }
    return false;
}

} // namespace

bool isValidKey(std::string_view key) {
    return !key.empty() && key.size() <= longestKey && std::all_of(key.begin(), key.end(), isKeyCharacter);
}

bool isAddedSourceID(std::string_view id) { return isValidKey(id) && id != primaryKey; }
bool isVideoExtension(std::string_view extension) { return isListed(videoExtensions, extension); }
bool isAudioExtension(std::string_view extension) { return isListed(audioExtensions, extension); }

std::optional<fs::path> stem(const fs::path& primary, std::string_view key) {
    std::string base = primary.stem().string();
    if (!isValidKey(key) || base.empty() || base == "." || base == "..") return std::nullopt;
    return besideRecording(primary, base + std::string(Platform::takeCompanions.addedSource) + std::string(key));
}

std::optional<fs::path> videoFile(const fs::path& primary, const TimelineSource& source) {
    if (!isVideoExtension(source.fileExtension)) return std::nullopt;
    return addedCompanion(primary, source.id, "." + source.fileExtension);
}

std::optional<fs::path> audioFile(const fs::path& primary, const TimelineAudioSource& source) {
    if (!isAudioExtension(source.fileExtension)) return std::nullopt;
    return addedCompanion(primary, source.id, "." + source.fileExtension);
}

std::optional<fs::path> facecamMovie(const fs::path& primary, std::string_view sourceID) {
    return addedCompanion(primary, sourceID, Platform::takeCompanions.facecam);
}

std::optional<fs::path> cursorTelemetry(const fs::path& primary, std::string_view sourceID) {
    return addedCompanion(primary, sourceID, Platform::takeCompanions.cursorTelemetry);
}

std::optional<fs::path> takeMarker(const fs::path& primary, std::string_view sourceID) {
    return addedCompanion(primary, sourceID, ".take.json");
}

std::vector<TakeMarkerFile> takeMarkers(const fs::path& primary) {
    constexpr std::string_view suffix = ".take.json";
    const std::vector<std::string> prefixes = Platform::takeCompanions.addedSourcePrefixes(primary);
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(primary.parent_path(), error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    if (error) return {};
    // UTF-8 byte order is code point order.
    std::sort(names.begin(), names.end());
    std::vector<TakeMarkerFile> markers;
    for (const std::string& name : names) {
        for (const std::string& prefix : prefixes) {
            if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
                continue;
            std::string id = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
            // Only the name the id's marker has counts: a marker is found once, under one name.
            if (isAddedSourceID(id) && takeMarker(primary, id) == primary.parent_path() / name)
                markers.push_back({id, primary.parent_path() / name});
        }
    }
    return markers;
}

std::optional<fs::path> cleanedVoice(const fs::path& primary, std::string_view key) {
    return companion(primary, key, ".voice-clean.m4a");
}

std::optional<fs::path> transcriptCache(const fs::path& primary, std::string_view key, TimelineTranscriptTrack track) {
    return companion(primary, key, ".transcript-" + rawValue(track) + ".json");
}

fs::path recordingFacecamMovie(const fs::path& primary) {
    return Platform::TakeCompanions::beside(primary, Platform::takeCompanions.facecam);
}

// The recorder's own rule: the editor finds the track where the take wrote it, and shares what it parsed.
fs::path recordingCursorTelemetry(const fs::path& primary) { return Platform::cursorTelemetryPath(primary); }

fs::path incompletePath(const fs::path& target) {
    const std::string extension = target.extension().string();
    const std::size_t room = Platform::NameFromWords::maximumFileNameBytes - inProgressMark.size() - extension.size();
    return target.parent_path() /
           (Platform::NameFromWords::shortened(target.stem().string(), room) + std::string(inProgressMark) + extension);
}

std::optional<fs::path> copyInProgress(const fs::path& primary, const fs::path& target) {
    if (target.parent_path() != primary.parent_path()) return std::nullopt;
    auto rest = Platform::takeCompanions.addedSourceRest(primary, target.filename().string());
    if (!rest || !isAddedSourceID(rest->substr(0, rest->find('.')))) return std::nullopt;
    const std::size_t extension = rest->rfind('.');
    if (extension == std::string::npos) return std::nullopt;
    // At most a key and ".facecam.incomplete.mov": within what every recording's name leaves its sources' files.
    return besideRecording(
        primary,
        Platform::takeCompanions.addedSourceFile(primary, rest->insert(extension, inProgressMark)).filename().string());
}

bool isCopyInProgress(std::string_view name) {
    return std::any_of(copyEnds.begin(), copyEnds.end(),
                       [&](const std::string& end) { return endsAddedSourceFile(name, end); }) ||
           isEarlierLongCopyInProgress(name);
}

} // namespace Editor::ProjectSourceFiles
