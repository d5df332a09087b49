#pragma once

// The captions as they appear on screen: blocks of consecutive words of one transcript, in output time, each
// broken into one or two lines. The caption layout makes them; the renderer draws them, WebVTT writes them and
// the inspector lists them.

#include "Editor/Timeline/TimelineCaptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Editor {

struct CaptionWordPlacement {
    std::string text; // as stored in the transcript, punctuation included
    double start = 0; // output seconds
    double end = 0;

    bool operator==(const CaptionWordPlacement&) const = default;
};

// A half-open range of word positions [lower, upper).
struct CaptionLineRange {
    int64_t lower = 0;
    int64_t upper = 0;

    bool operator==(const CaptionLineRange&) const = default;
};

struct CaptionBlock {
    // Transcript position, first word position and start in whole milliseconds, joined by "-": "0-12-4250".
    std::string id;
    double start = 0;                        // output seconds: the first word's start
    double end = 0;                          // the last word's end, at least start + 0.05
    std::vector<CaptionWordPlacement> words; // at least one, in display order
    std::vector<CaptionLineRange> lines;     // one or two, covering `words` in order
    int64_t transcriptIndex = 0;
    CaptionWordRange wordRange; // positions in the transcript's words

    // The words' texts with one space between neighbours.
    std::string text() const;

    bool operator==(const CaptionBlock&) const = default;
};

// What the frame compositor needs to burn captions into frames.
struct CaptionRenderPlan {
    std::vector<CaptionBlock> blocks; // ordered by start, then id
    TimelineCaptionStyle style = TimelineCaptionStyle::box;

    bool operator==(const CaptionRenderPlan&) const = default;
};

} // namespace Editor
