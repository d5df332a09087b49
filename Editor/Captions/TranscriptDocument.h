#pragma once

// The transcript as the edit-by-transcript panel shows it: the words of every transcript of the timeline, placed
// through the current edits in the order they are heard, grouped into paragraphs by speaker, with pauses marked,
// the words the edits cut away shown as removed spans where they were, and placeholders for sources whose
// transcript is still being made.
//
// Built from scratch on every call, a pure function of its arguments: safe from any thread.
//
// Paragraphs: a speaker's paragraph runs on while nobody else speaks. It closes at a video clip boundary (voice-row
// paragraphs run across them), when another speaker starts 0.7 s or more after its last word, and, once another
// speaker's paragraph has opened beside it, after its next sentence end or before a gap of 0.7 s in its own speech.
// Words whose sound is muted appear nowhere, neither as words nor as removed spans; their transcripts are listed.

#include "Editor/Captions/TranscriptItem.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Editor::TranscriptDocument {

// Silences this long or longer are shown as pauses (seconds).
inline constexpr double pauseLength = 1.0;
// A speaker who has been silent this long gives way to the next (seconds).
inline constexpr double turnGap = 0.7;

struct Document {
    std::vector<TranscriptParagraph> paragraphs; // in output order
    std::vector<int64_t> muted; // ascending: transcripts with a word in the output that is not heard (muted sound)

    bool operator==(const Document&) const = default;
};

// `duration` is the recording's length in seconds; `pending` holds the source keys whose transcripts are being
// made. Without captions only the placeholders of pending sources are there.
Document document(const TimelineEditSnapshot& edits, double duration, const std::set<std::string>& pending);
// The same through `plan`, the snapshot's edit plan for `duration` as the caller already holds it (the
// coordinator's cached one): building it again costs as much as the rest for a timeline of many clips.
Document document(const TimelineEditSnapshot& edits, const TimelineExportEditPlan& plan, double duration,
                  const std::set<std::string>& pending);

} // namespace Editor::TranscriptDocument
