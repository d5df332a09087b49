#pragma once

// One entry of the music catalog. The catalog comes from a server, so an entry is used only when it is well
// formed: its id becomes the name of a cache folder and its paths become parts of addresses and of a file name,
// and both are held to a narrow pattern before either happens.

#include "Platform/foundation/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace PallimorCloud {

struct LibraryTrack {
    std::string id;
    std::string title;
    std::string artist;
    double duration = 0; // seconds
    std::vector<std::string> moods;
    std::vector<std::string> genres;
    std::string file; // relative path under the audio-file endpoint
    std::optional<std::string> preview;
    std::string licence;
    std::optional<std::string> source;

    // Strict: a required key missing or null, or any key of the wrong type, throws Platform::JsonError. Optional
    // keys that are absent or null take their defaults; unnamed keys are ignored.
    static LibraryTrack read(const Platform::JsonReader& json);
    // All ten keys, "preview" and "source" only when present.
    Platform::json toJson() const;

    // The id is a lower-case slug, the title is not empty, the length is positive, the paths are safe relative
    // paths and the full file is an mp3, m4a, aac or wav.
    bool isWellFormed() const;

    bool operator==(const LibraryTrack&) const = default;
};

// True for one or more segments of letters, digits, ".", "_" and "-" joined by single slashes, none of them "."
// or "..".
bool isSafeLibraryPath(const std::string& path);
// The text after the last dot of the last path component, as a path's extension; empty without one.
std::string libraryPathExtension(const std::string& path);

} // namespace PallimorCloud
