#pragma once

// Which stretch of the output a deletion of transcript words removes. A cut of selected words also takes away the
// silence around them but leaves 0.3 s of silence in all between the words that remain, split evenly where it can
// be; it never grows into a word, so an edge of the selection that lies inside a word stays where it is. A
// selection of silence alone keeps 0.15 s at each side, or cuts nothing when it is 0.3 s or shorter.
//
// Pure functions; safe from any thread.

#include "Editor/Captions/TranscriptItem.h"

#include <vector>

namespace Editor::TranscriptDocument {

// The silence a cut leaves between the words around it (seconds).
inline constexpr double keptSilence = 0.3;
// Spans closer than this count as touching (seconds).
inline constexpr double cutTolerance = 0.001;

// The output range to delete for the selection, given the spoken spans (output time, any order) and the end of
// the video. When the selection touches speech the result contains it. A selection that is not finite cuts nothing.
TranscriptSpan cut(TranscriptSpan selection, const std::vector<TranscriptSpan>& spoken, double videoEnd);

// The spans of every word item of the paragraphs, in order; pauses, removed words and placeholders have none.
std::vector<TranscriptSpan> spokenSpans(const std::vector<TranscriptParagraph>& paragraphs);

} // namespace Editor::TranscriptDocument
