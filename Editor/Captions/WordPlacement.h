#pragma once

// Which words of the transcripts each played range places, for the caption layout and the transcript document.
//
// A word belongs to a range by its midpoint (PlayedRange::place); each transcript's words are sorted by midpoint
// once, so a range finds its words by two binary searches instead of asking every word. Many ranges can play one
// stretch of source (every clip of a project over the whole recording), and ranges times words is a product no
// real project reaches: past TimelineBounds::placedWords placed words in all, the ranges after place none, and
// `noteLeftOut` says so in the log once.

#include "Editor/Captions/PlayedRange.h"
#include "Editor/Timeline/TimelineCaptions.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace Editor {

class WordPlacement {
public:
    // `transcripts` outlives the placement.
    explicit WordPlacement(const std::vector<TimelineTranscript>& transcripts);

    // The positions of transcript `t`'s words that `range` places, in the transcript's order; none once the total
    // is reached (a range that would pass it places only its first words).
    std::vector<std::size_t> wordsIn(std::size_t t, const PlayedRange& range);

    // One line in the log when words were left unplaced.
    void noteLeftOut() const;

private:
    struct Midpoint {
        double at = 0;
        std::size_t word = 0;
    };

    const std::vector<Midpoint>& sorted(std::size_t t);

    const std::vector<TimelineTranscript>& transcripts_;
    std::vector<std::optional<std::vector<Midpoint>>> sorted_;
    std::size_t placed_ = 0;
    std::size_t wanted_ = 0;
};

} // namespace Editor
