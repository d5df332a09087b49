#pragma once

// Turns the transcripts of a timeline, timed in each source's own media, into the caption blocks of the edited
// output: every word is placed through the edit plan (or the voice-row clip that plays it), the words of each
// transcript are grouped into blocks that break at pauses, sentence ends, a length a viewer can read at a glance
// and a time a viewer can follow, and each block is broken into one or two balanced lines.
//
// Pure functions over values: no state, safe from any thread. Lengths count user-perceived characters. Retyping
// words (`replacing`) is an edit of the timeline's captions and needs no placement: it lives with the timeline, in
// CaptionLayoutRetyping.h, which this header includes.

#include "Editor/Captions/CaptionBlock.h"
#include "Editor/Timeline/TimelineCaptions.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Editor/TimelineEdits/CaptionLayoutRetyping.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include <optional>
#include <string>
#include <vector>

namespace Editor::CaptionLayout {

// A block closes before a word that follows a silence this long (seconds).
inline constexpr double blockGap = 0.7;
// The longest block text that still reads at a glance; only a single longer word exceeds it.
inline constexpr int64_t maximumBlockLength = 84;
// The longest a block may last from its first start to its last end (seconds).
inline constexpr double maximumBlockDuration = 5.0;
// A text this long or longer is split over two lines.
inline constexpr int64_t twoLineLength = 43;

// The blocks of the snapshot's transcripts placed through the plan, sorted by start and then id. Reads only the
// transcripts of the captions (whether they are on is the caller's business), the muted rows and the voice row.
std::vector<CaptionBlock> blocks(const TimelineEditSnapshot& edits, const TimelineExportEditPlan& plan);

// One line for a short text or a single word; otherwise the two lines whose lengths differ least, the earlier
// split winning a tie. Empty for no words.
std::vector<CaptionLineRange> lines(const std::vector<std::string>& texts);

} // namespace Editor::CaptionLayout
