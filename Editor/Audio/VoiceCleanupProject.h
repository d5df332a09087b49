#pragma once

// What voice clean-up reads of an open project: its recording and the current timeline. The editor coordinator
// provides it; the clean-up queue holds it only weakly, through `lifetime()`.
//
// Source keys name the sound sources of a timeline: "primary" for the project's own recording, else the id of a
// `TimelineSource` or `TimelineAudioSource`. Cleaned copies, sound levels and transcripts are filed by them.

#include "Editor/Timeline/TimelineEditSnapshot.h"

#include <QObject>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace Editor {

class VoiceCleanupProject {
public:
    struct Recording {
        std::filesystem::path screenVideo;
        double duration = 0; // seconds
    };

    virtual ~VoiceCleanupProject() = default;

    // The object whose end is the project's end (the coordinator itself). Main thread.
    virtual QObject* lifetime() = 0;
    // Absent until a recording is loaded. Main thread.
    virtual std::optional<Recording> voiceCleanupRecording() const = 0;
    // The timeline as it stands. Main thread.
    virtual TimelineEditSnapshot voiceCleanupSnapshot() const = 0;
};

// The key of a clip's source: its id, or "primary" for the recording (an empty id stays empty).
std::string voiceCleanupKey(const std::optional<std::string>& sourceID);

// The keys whose voice clean-up is switched on: every clip whose sound has it on (over the effective clip list for
// the recording's `duration`), and every voice-row clip that has it on. Music and the legacy whole-recording sound
// are not consulted.
std::set<std::string> voiceCleanupKeys(const TimelineEditSnapshot& snapshot, double duration);

} // namespace Editor
