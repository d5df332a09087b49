#pragma once

// The values of the transcript document: paragraphs of one speaker holding heard words, pauses, the words the
// edits cut away (which can be put back) and placeholders for transcripts still being made. Items and paragraphs
// carry ids built from what they are, so the panel keeps its selection and layout across rebuilds.

#include "Editor/Captions/CaptionBlock.h"
#include "Editor/Timeline/TimelineCaptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Editor {

// A word heard in the output.
struct TranscriptWordItem {
    int64_t transcript = 0; // position in the snapshot's transcripts
    int64_t word = 0;       // position in that transcript's words
    std::string text;
    double start = 0; // output seconds
    double end = 0;

    bool operator==(const TranscriptWordItem&) const = default;
};

// Consecutive words of one transcript that the edits no longer play, shown where they were.
struct TranscriptRemovedItem {
    int64_t transcript = 0;
    CaptionWordRange words; // first and last word, both included
    std::vector<std::string> texts;
    double sourceStart = 0; // source seconds: the first word's start
    double sourceEnd = 0;   // the last word's end

    bool operator==(const TranscriptRemovedItem&) const = default;
};

// A closed span of output seconds.
struct TranscriptSpan {
    double lower = 0;
    double upper = 0;

    bool operator==(const TranscriptSpan&) const = default;
};

struct TranscriptItem {
    // A silence of 1.0 s or more in the output.
    struct Pause {
        double start = 0;
        double end = 0;
        bool operator==(const Pause&) const = default;
    };
    // A source whose transcript is not there yet.
    struct Pending {
        double start = 0;
        bool operator==(const Pending&) const = default;
    };

    std::variant<TranscriptWordItem, Pause, TranscriptRemovedItem, Pending> value;

    // "w-<transcript>-<word>-<start ms>", "p-<start ms>", "r-<transcript>-<first word>" or "q-<start ms>".
    std::string id() const;
    // From the start to the later of start and end, for words and pauses; none for the others.
    std::optional<TranscriptSpan> span() const;

    bool operator==(const TranscriptItem&) const = default;
};

// A run of one speaker's items, or the placeholder of a source still being transcribed.
struct TranscriptParagraph {
    // "<transcript>-<word>-<start ms>" of its first word, or "q-<source>-<time ms>" for a placeholder.
    std::string id;
    int64_t transcript = 0; // -1 for a placeholder
    std::string source;     // the source key: "primary", a video source id or an audio source id
    TimelineTranscriptTrack track = TimelineTranscriptTrack::mic;
    bool isVoiceRow = false; // the source is an audio source, whose clips sit on the voice row
    // The output start of the video clip that this paragraph opened, when it opened at a clip boundary.
    std::optional<double> clipStart;
    std::vector<TranscriptItem> items; // in output order

    bool operator==(const TranscriptParagraph&) const = default;
};

} // namespace Editor
