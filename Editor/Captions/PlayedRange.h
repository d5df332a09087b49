#pragma once

// One stretch of a source's media that plays on the output timeline (a segment of the edit plan, or a clip of the
// voice row), and how a transcript word of that source lands in output time through it. The caption layout and
// the transcript document place words by this one rule, so captions and the transcript never disagree.

#include "Editor/Timeline/TimelineCaptions.h"
#include "Editor/Timeline/TimelineClip.h"
#include "Editor/Timeline/TimelineSources.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include <optional>

namespace Editor {

struct PlayedRange {
    double sourceStart = 0; // source seconds, start included
    double sourceEnd = 0;   // source seconds, end excluded
    double outputStart = 0; // output seconds
    double outputEnd = 0;
    double rate = 1; // source seconds per output second, never below 0.05

    struct Placement {
        double start = 0; // output seconds
        double end = 0;   // never before start
    };

    static PlayedRange of(const TimelineExportEditPlan::Segment& segment);
    // A voice-row clip ends max(sourceEnd − sourceStart, 0) ÷ rate after its start.
    static PlayedRange of(const TimelineAudioClip& clip);

    // A word belongs to the range when its midpoint does (so a word straddling a cut lands on one side only, and a
    // source range played twice places it twice); it is clipped to the range's output span. None otherwise.
    std::optional<Placement> place(const TimelineCaptionWord& word) const;
};

// Whether a recording's track can be heard with the sound settings of a segment: the microphone for `mic`
// transcripts, the system audio for `system` and `audio` ones.
bool isAudible(TimelineTranscriptTrack track, const TimelineRecordingSound& sound);

} // namespace Editor
