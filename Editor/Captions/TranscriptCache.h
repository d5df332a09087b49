#pragma once

// The transcript cache file of one caption target: one transcript as compact JSON beside the recording.
//
// A cache is reused only when it is a regular file (never a link), small enough to be a transcript, decodes as one
// and names the target's own source and track; whatever else lies under the name counts as no cache. Writing
// replaces the file whole or not at all.
//
// Both functions block on the disk: call them off the main thread.

#include "Editor/Captions/CaptionTarget.h"

#include <optional>

namespace Editor::TranscriptCache {

// The cached transcript of the target, or nothing. Never throws.
std::optional<TimelineTranscript> read(const CaptionTarget& target);

// Writes the transcript to the target's cache file atomically. Throws Platform::Error (FileError, JsonError).
void write(const CaptionTarget& target, const TimelineTranscript& transcript);

} // namespace Editor::TranscriptCache
