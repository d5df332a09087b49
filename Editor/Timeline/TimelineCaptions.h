#pragma once

// The captions of a timeline: whether they show, their style, and the transcript of every transcribed track.
//
// One JSON form serves the project's editor state and the transcript cache files. A word is stored as the array
// [start, end, text]; reading raises an end below its start to the start and rounds both to whole milliseconds,
// writing stores what is held.

#include "Editor/Foundation/RawValueEnum.h"
#include "Editor/Foundation/SharedList.h"
#include "Editor/Foundation/ValueHash.h"
#include "Platform/foundation/Json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Editor {

enum class TimelineCaptionStyle { box, outline, plain };
// Which audio of a source a transcript was made from: a recording's microphone or system audio, or the single
// audio track of any other source.
enum class TimelineTranscriptTrack { mic, system, audio };

template <>
struct RawValues<TimelineCaptionStyle> {
    static constexpr std::array<std::pair<TimelineCaptionStyle, const char*>, 3> table{
        {{TimelineCaptionStyle::box, "box"},
         {TimelineCaptionStyle::outline, "outline"},
         {TimelineCaptionStyle::plain, "plain"}}};
};

template <>
struct RawValues<TimelineTranscriptTrack> {
    static constexpr std::array<std::pair<TimelineTranscriptTrack, const char*>, 3> table{
        {{TimelineTranscriptTrack::mic, "mic"},
         {TimelineTranscriptTrack::system, "system"},
         {TimelineTranscriptTrack::audio, "audio"}}};
};

// One spoken word, in seconds of the source's own media, held as whole milliseconds.
struct TimelineCaptionWord {
    double start = 0;
    double end = 0; // not below start
    std::string text;

    // Strict: an array of at least three elements, number, number, text; later elements are ignored.
    static TimelineCaptionWord fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const TimelineCaptionWord&) const = default;
};

// The transcript of one track of one source; (source, track) identifies it.
struct TimelineTranscript {
    std::string source; // "primary" for the recording, else an added video or audio source's id
    TimelineTranscriptTrack track = TimelineTranscriptTrack::mic;
    std::string language;                  // BCP 47, such as "en-US"
    SharedList<TimelineCaptionWord> words; // in the order the transcriber delivered them; never re-sorted

    // Strict: all four keys are required, and the track must name a track.
    static TimelineTranscript fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const TimelineTranscript&) const = default;
};

struct TimelineCaptions {
    bool on = false;
    TimelineCaptionStyle style = TimelineCaptionStyle::box;
    // At most one per (source, track), in the order each pair was first added. Positions are how caption blocks,
    // transcript paragraphs and word edits name a transcript, so replacing one keeps its position.
    SharedList<TimelineTranscript> transcripts;

    std::optional<std::size_t> transcriptIndex(const std::string& source, TimelineTranscriptTrack track) const;
    // Replaces the transcript with the same (source, track) in place, or appends it.
    void setTranscript(TimelineTranscript transcript);

    // "on" absent gives false; a missing or unreadable "style" gives box; any fault inside "transcripts" fails.
    static TimelineCaptions fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const TimelineCaptions&) const = default;
};

std::size_t hashValue(const TimelineCaptionWord& word);
std::size_t hashValue(const TimelineTranscript& transcript);
std::size_t hashValue(const TimelineCaptions& captions);

// A closed range of positions [lower, upper] in a transcript's words.
struct CaptionWordRange {
    int64_t lower = 0;
    int64_t upper = 0;

    bool operator==(const CaptionWordRange&) const = default;
};

} // namespace Editor

PALLIMOR_STD_HASH(Editor::TimelineCaptionWord)
PALLIMOR_STD_HASH(Editor::TimelineTranscript)
PALLIMOR_STD_HASH(Editor::TimelineCaptions)
