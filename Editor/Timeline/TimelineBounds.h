#pragma once

// How many entries each list of a timeline keeps when a document is read (`boundedElements`): counts no person's
// project reaches, far enough above the largest one a person makes that no real project loses anything, and low
// enough that a crafted document opens in the time a real one does. A take runs 24 hours at most.

#include <cstddef>

namespace Editor::TimelineBounds {

// Clips, and the cut points, trimmed ranges and piece speeds that describe them in the older form: a one-hour take
// cut every second has 3,600 clips; twenty thousand is a cut every four seconds of the longest take. Zoom regions
// (shown or set aside), annotations, facecam layouts and the voice and music rows' clips share the bound: each is made
// by hand or, for automatic zooms, at most one per run of clicks, seconds apart.
inline constexpr std::size_t items = 20'000;

// Added videos and sounds: each is a file a person chose to add.
inline constexpr std::size_t sources = 1'000;

// Transcripts: one per sound track of each source, the recording's two included.
inline constexpr std::size_t transcripts = 2 * sources + 2;

// Words of one transcript: speech runs at two to three words a second, so half a million is two days of talk.
inline constexpr std::size_t transcriptWords = 500'000;

} // namespace Editor::TimelineBounds
