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

// Automatic zooms made from one pointer track: half the zoom list's bound, leaving the rest to zooms made by hand.
// A day-long take clicked every second would otherwise make one a second, and lose those past the bound at its
// next opening.
inline constexpr std::size_t generatedZooms = items / 2;

// Added videos and sounds: each is a file a person chose to add.
inline constexpr std::size_t sources = 1'000;

// Transcripts: one per sound track of each source, the recording's two included.
inline constexpr std::size_t transcripts = 2 * sources + 2;

// Words of one transcript: speech runs at two to three words a second, so half a million is two days of talk.
inline constexpr std::size_t transcriptWords = 500'000;

// What the editor builds from a product of lists, each list within its bound: clips times the cut points of zooms,
// annotations and facecam layouts make the edit plan's segments, segments times words make the placed words, zoom
// regions or annotations times the segments they cross make the zoom pills or the annotations' layers. A real project
// builds a few times its clips or words; a crafted one, its lists each in bound, would build a hundred million (minutes
// of the main thread, gigabytes). Past a total the rest is built in its coarse form (a clip plays uncut, a word, pill
// or layer is left out); the document keeps everything, and one line in the log says so.
inline constexpr std::size_t planSegments = 200'000;
inline constexpr std::size_t placedWords = 1'000'000;
// The zoom pills are found again on the main thread at each edit of the plan: a total that takes it a few tens of
// milliseconds. A real project's zooms each cross a few segments.
inline constexpr std::size_t regionSteps = 1'000'000;

// Characters (UTF-16 code units) a source's name keeps: its file's name, which a file system holds to 255 bytes.
// A name is copied into every clip of its source and shown in sentences, so a crafted one of megabytes cost
// gigabytes of copies.
inline constexpr std::size_t sourceNameLength = 300;

// Characters an annotation's text keeps: a caption of a few lines on the picture.
inline constexpr std::size_t annotationTextLength = 1'000;

} // namespace Editor::TimelineBounds
