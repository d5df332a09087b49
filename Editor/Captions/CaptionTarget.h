#pragma once

// One audio track of one source that the timeline plays and that must have a transcript: the file to transcribe,
// the name the user knows it by, and its transcript cache file beside the recording.

#include "Editor/Timeline/TimelineCaptions.h"

#include <filesystem>
#include <string>

namespace Editor {

struct CaptionTarget {
    std::string source; // "primary" for the recording, else an added source's id
    TimelineTranscriptTrack track = TimelineTranscriptTrack::mic;
    std::filesystem::path url; // the media file
    int trackIndex = 0;        // among the file's audio tracks, from 0
    std::string name;          // display name, in the queue's status and in error texts
    std::filesystem::path cache;

    bool operator==(const CaptionTarget&) const = default;
};

} // namespace Editor
