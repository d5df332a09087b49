#pragma once

// The names of the files that sit beside a project's recording: each added video or audio source, a voiceover
// take, and the companions of the recording and of every source (facecam movie, pointer track, cleaned voice, take
// marker, transcript caches). Every one of them is `<stem>.source-<key>` plus a suffix, where stem is the
// recording's file name without its extension and key is a source id, or "primary" for the recording itself; a name
// that would not fit a file name whole takes the shortened stem of Platform/files/TakeCompanions.h instead.
//
// Source ids and extensions come from the project document, which can arrive in a bundle from elsewhere, so they
// are checked before they become part of a name: a key is 1 to 64 of A–Z, a–z, 0–9, "_" and "-" (an added source
// may not be called "primary"), an extension is one the importers accept, and the result must lie in the
// recording's own folder. A name that fails gives nothing: callers treat the source as missing.
//
// Pure functions of their arguments, safe from any thread; only `takeMarkers` touches the disk (it lists a folder).

#include "Editor/Timeline/TimelineCaptions.h"
#include "Editor/Timeline/TimelineSources.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Editor::ProjectSourceFiles {

// The key of the recording itself, for its cleaned voice and transcript caches.
inline constexpr std::string_view primaryKey = "primary";

// What the importers take, lower-case; a document's extension must be one of these exactly.
inline constexpr std::array<std::string_view, 3> videoExtensions{"mp4", "mov", "m4v"};
inline constexpr std::array<std::string_view, 4> audioExtensions{"mp3", "m4a", "wav", "aac"};

bool isValidKey(std::string_view key);
// A valid key other than "primary".
bool isAddedSourceID(std::string_view id);
bool isVideoExtension(std::string_view extension);
bool isAudioExtension(std::string_view extension);

// `<stem>.source-<key>` in the recording's folder, without an extension; `key` may be "primary". The names of the
// key's files begin so when they fit whole; nullopt when the key or the recording can name no file.
std::optional<std::filesystem::path> stem(const std::filesystem::path& primary, std::string_view key);

// The media file of an added video source (`<stem>.source-<id>.<ext>`).
std::optional<std::filesystem::path> videoFile(const std::filesystem::path& primary, const TimelineSource& source);
// The media file of an added audio source or voiceover take.
std::optional<std::filesystem::path> audioFile(const std::filesystem::path& primary, const TimelineAudioSource& source);
// The companions of an added recording: `….facecam.mov` and `….cursor.json`.
std::optional<std::filesystem::path> facecamMovie(const std::filesystem::path& primary, std::string_view sourceID);
std::optional<std::filesystem::path> cursorTelemetry(const std::filesystem::path& primary, std::string_view sourceID);
// The marker that lies beside a voiceover take while it records: `….take.json`.
std::optional<std::filesystem::path> takeMarker(const std::filesystem::path& primary, std::string_view sourceID);
// A take marker found beside a recording.
struct TakeMarkerFile {
    std::string sourceID;
    std::filesystem::path url;

    bool operator==(const TakeMarkerFile&) const = default;
};
// The take markers of this recording in its folder, in ascending order of file name (compared by code point), each
// with the source id its name carries; a name whose id is not a valid added-source id is left out. A folder that
// cannot be listed gives none. Blocks on the disk.
std::vector<TakeMarkerFile> takeMarkers(const std::filesystem::path& primary);
// `….voice-clean.m4a`; `key` may be "primary".
std::optional<std::filesystem::path> cleanedVoice(const std::filesystem::path& primary, std::string_view key);
// `….transcript-<mic|system|audio>.json`; `key` may be "primary".
std::optional<std::filesystem::path> transcriptCache(const std::filesystem::path& primary, std::string_view key,
                                                     TimelineTranscriptTrack track);

// The recording's own companions, `<base>.facecam.mov` and `<base>.cursor.json` beside `<base>.<ext>`.
std::filesystem::path recordingFacecamMovie(const std::filesystem::path& primary);
std::filesystem::path recordingCursorTelemetry(const std::filesystem::path& primary);

// The name a file is written under before it is verified: `<name>.incomplete.<ext>` for a target `<name>.<ext>`
// (`<name>.incomplete` when it has no extension), `<name>` shortened (NameFromWords::shortened) where the whole would
// not fit a file name.
std::filesystem::path incompletePath(const std::filesystem::path& target);

// The name an added source's file `target` (one of the names above) is copied under until the copy is verified: the
// recording's own name for the same key and end with ".incomplete" before the end's last extension
// (`<stem>.source-<id>.incomplete.mp4`, `….facecam.incomplete.mov`, `….cursor.incomplete.json`), so that what a copy
// cut off leaves is the recording's, removed with it and told apart, however long the recording's name. None for a
// target that is not a file of the recording's added sources.
std::optional<std::filesystem::path> copyInProgress(const std::filesystem::path& primary,
                                                    const std::filesystem::path& target);
// Whether a file named `name` is an added source's copy in progress, any recording's: `copyInProgress`'s names, and
// the names earlier copies took where a recording's name left no room for the whole (the name with ".incomplete" cut
// and marked with a digest, NameFromWords::shortened). A cleaned voice being written is none.
bool isCopyInProgress(std::string_view name);

} // namespace Editor::ProjectSourceFiles
