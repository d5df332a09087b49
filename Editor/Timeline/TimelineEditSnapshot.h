#pragma once

// The whole edit of one project's timeline: which pieces of which media play in which order and at which speed,
// the zooms, the facecam's looks, the voice and music rows, the sound settings, the muted rows and the captions.
//
// A snapshot is a plain value. The editor changes it only by applying edit events, each of which yields a changed
// copy; the undo history keeps whole snapshots, and its lists share their elements between copies (SharedList) so
// that a step costs what it changed. Equality is member by member with exact numbers, `clipListDuration`
// included: the history and the autosave skip a change that compares equal.
//
// Two generations of the cut live side by side. The legacy fields (trim regions, split times, per-piece speeds)
// describe a cut of the recording alone; `clipList` describes any cut. Wherever clips are needed they are
// `clips(duration)`: the clip list when present, else the clips the legacy fields give over the recording's
// duration. `setClips` stores a list back in legacy form when the legacy fields already say the same.

#include "Editor/Foundation/SharedList.h"
#include "Editor/Timeline/TimelineCaptions.h"
#include "Editor/Timeline/TimelineClip.h"
#include "Editor/Timeline/TimelineRegions.h"
#include "Editor/Timeline/TimelineSources.h"

#include <QUuid>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

struct TimelineEditSnapshot {
    SharedList<TimelineZoomRegion> zoomRegions;
    SharedList<TimelineAnnotationRegion> annotationRegions;
    SharedList<TimelineCameraClip> cameraClips;
    SharedList<TimelineTrimRegion> trimRegions; // legacy
    SharedList<double> clipSplitTimes;          // legacy: cut points of the recording, seconds
    std::map<int64_t, double> clipSpeeds;       // legacy: speed of the piece with that index
    std::optional<SharedList<TimelineClip>> clipList;
    double clipListDuration = 0; // the duration `clipList` was stored with; never saved, 0 after a load
    SharedList<TimelineSource> sources;
    SharedList<TimelineAudioSource> audioSources;
    SharedList<TimelineAudioClip> audioClips; // the voice row, normalized
    SharedList<TimelineAudioClip> musicClips; // the music row, normalized
    TimelineRecordingSound recordingSound;    // legacy: moved onto the clips by `migrateLegacySettings`
    std::vector<TimelineMuteRow> mutedRows;   // unique, sorted by text value: clips, music, voice
    bool autoZoomsOff = false;
    SharedList<TimelineZoomRegion> hiddenAutoZooms; // automatic zooms set aside while `autoZoomsOff`
    std::optional<TimelineCaptions> captions;

    // The snapshot with no edit; built once.
    static const TimelineEditSnapshot& empty();

    // The clips that play: `clipList`, or else those the legacy fields give over the recording's duration.
    std::vector<TimelineClip> clips(double duration) const;

    bool hasEdits() const;
    bool hasClipSpeedEdits() const;
    // Whether the clips differ from playing the whole recording once at normal speed.
    bool changesPlayback(double duration) const;
    bool isMuted(TimelineMuteRow row) const;
    void setMuted(TimelineMuteRow row, bool muted);
    // Stores a clip list, in legacy form (no `clipList`) when the legacy fields already describe it.
    void setClips(std::vector<TimelineClip> clips, double duration);
    std::optional<TimelineAudioRow> audioRow(const QUuid& audioClipID) const;
    // A copy reduced to how the edit looks and sounds, every id zeroed: what the edit fingerprint hashes.
    TimelineEditSnapshot contentOnly() const;

    // Moves the legacy whole-recording sound onto the recording's clips and hides the facecam on clips with a
    // camera when `hideCameras`; run whenever a saved editor state is applied. `hasCamera` answers for a clip's
    // source id (absent for the recording). Changes nothing for an unusable duration.
    void migrateLegacySettings(double duration, bool hideCameras,
                               const std::function<bool(const std::optional<std::string>&)>& hasCamera);

    bool operator==(const TimelineEditSnapshot&) const = default;
};

std::size_t hashValue(const TimelineEditSnapshot& snapshot);

} // namespace Editor

PALLIMOR_STD_HASH(Editor::TimelineEditSnapshot)
