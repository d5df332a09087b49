#pragma once

// Every audio track of a project that must have a transcript for the captions, in a fixed order: the recording's
// own tracks (when a clip plays it), then each added video source that a clip plays, then each audio source of the
// voice row. A recording-kind source gives one microphone target (its first one-channel track, named "<name>
// (microphone)") and one system-audio target (its first other track, "<name> (system audio)"); any other file gives
// one target from its first audio track under its own name. An added source whose file is missing, and a take
// still being recorded (its marker lies beside it), give none.
//
// `list` blocks on reading the files' tracks: call it off the main thread. The rest are pure.

#include "Editor/Captions/CaptionTarget.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace Editor::CaptionTargets {

// The targets of the snapshot for the recording at `primary`, `duration` seconds long.
std::vector<CaptionTarget> list(const std::filesystem::path& primary, double duration,
                                const TimelineEditSnapshot& snapshot);

// The targets that no transcript of the captions matches by source and track, in order.
std::vector<CaptionTarget> missing(const std::vector<CaptionTarget>& targets,
                                   const std::optional<TimelineCaptions>& captions);

} // namespace Editor::CaptionTargets
