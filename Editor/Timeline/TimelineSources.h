#pragma once

// The sources a timeline plays besides the recording, and the clips of its two audio rows.

#include "Editor/Foundation/RawValueEnum.h"
#include "Editor/Foundation/ValueHash.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>

namespace Editor {

// A video source added to the project besides the recording.
struct TimelineSource {
    enum class Kind {
        recording, // a recording taken from the project library
        file,      // a video file taken from disk
    };

    std::string id; // clips and zooms name it
    Kind kind = Kind::file;
    std::string fileExtension;
    std::optional<int64_t> facecamOffsetMs; // absent when the source has no facecam movie
    std::string displayName;

    bool operator==(const TimelineSource&) const = default;
};

// An audio source of the voice or music row.
struct TimelineAudioSource {
    enum class Kind { file, voiceover };

    std::string id;
    Kind kind = Kind::file;
    std::string fileExtension;
    std::string displayName;

    bool operator==(const TimelineAudioSource&) const = default;
};

// One clip of the voice row or of the music row. Unlike video clips, audio clips sit at their own output `start`.
struct TimelineAudioClip {
    QUuid id;
    std::string source;     // a `TimelineAudioSource` id
    double start = 0;       // output seconds
    double sourceStart = 0; // source seconds
    double sourceEnd = 0;   // source seconds
    double speed = 1;       // lasts max(sourceEnd − sourceStart, 0) ÷ max(speed, 0.05) output seconds
    double volume = 1;
    bool muted = false;
    std::optional<bool> voiceCleanup; // true or absent

    bool operator==(const TimelineAudioClip&) const = default;
};

template <>
struct RawValues<TimelineSource::Kind> {
    static constexpr std::array<std::pair<TimelineSource::Kind, const char*>, 2> table{
        {{TimelineSource::Kind::recording, "recording"}, {TimelineSource::Kind::file, "file"}}};
};

template <>
struct RawValues<TimelineAudioSource::Kind> {
    static constexpr std::array<std::pair<TimelineAudioSource::Kind, const char*>, 2> table{
        {{TimelineAudioSource::Kind::file, "file"}, {TimelineAudioSource::Kind::voiceover, "voiceover"}}};
};

std::size_t hashValue(const TimelineSource& source);
std::size_t hashValue(const TimelineAudioSource& source);
std::size_t hashValue(const TimelineAudioClip& clip);

} // namespace Editor

PALLIMOR_STD_HASH(Editor::TimelineSource)
PALLIMOR_STD_HASH(Editor::TimelineAudioSource)
PALLIMOR_STD_HASH(Editor::TimelineAudioClip)
