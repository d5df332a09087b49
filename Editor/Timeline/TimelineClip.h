#pragma once

#include "Editor/Foundation/ValueHash.h"
#include "Editor/Timeline/TimelineEnums.h"

#include <QUuid>

#include <optional>
#include <string>

namespace Editor {

// The sound settings of a piece of recording. Volumes are gains, 1 = unchanged.
struct TimelineRecordingSound {
    double micVolume = 1.0;
    bool micMuted = false;
    double systemVolume = 1.0;
    bool systemMuted = false;
    // Play the cleaned voice file instead of the plain microphone sound.
    bool voiceCleanup = false;

    static const TimelineRecordingSound defaultSound; // the five defaults; equal to a default-made record
    bool isDefault() const { return *this == TimelineRecordingSound{}; }

    bool operator==(const TimelineRecordingSound&) const = default;
};

// One piece of one source on the output timeline. The clips of a list play one after another from output time 0;
// a clip lasts max(end − start, 0) ÷ max(speed, 0.05) seconds of output.
struct TimelineClip {
    QUuid id;
    double start = 0; // source seconds
    double end = 0;   // source seconds
    double speed = 1;
    std::optional<std::string> source;           // a `TimelineSource` id; absent means the recording
    std::optional<TimelineRecordingSound> sound; // absent means the default sound
    // Stored only as true or absent by our own edits; a false read from a hand-edited document counts as absent.
    std::optional<bool> cameraHidden;
    std::optional<bool> cameraFullScreen;

    // Hidden wins over full screen when a document holds both.
    TimelineCameraLayout cameraLayout() const;
    void setCameraLayout(TimelineCameraLayout layout);

    bool operator==(const TimelineClip&) const = default;
};

std::size_t hashValue(const TimelineRecordingSound& sound);
std::size_t hashValue(const TimelineClip& clip);

} // namespace Editor

PALLIMOR_STD_HASH(Editor::TimelineRecordingSound)
PALLIMOR_STD_HASH(Editor::TimelineClip)
