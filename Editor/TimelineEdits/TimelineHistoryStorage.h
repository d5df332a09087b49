#pragma once

// How the timeline's undo history keeps a state: the long lists of its snapshot (clips, zooms, annotations,
// camera clips, the two audio rows and the legacy cut) in chunks shared with the neighbouring steps, everything
// else as it is. An edit of one zoom of a thousand then costs the history a chunk of zooms, not all of them.
// Restoring a state builds its lists afresh, so an undo costs time in the size of the timeline.
//
// Any field not listed here stays in the kept state unchanged, so a field added to the snapshot later is kept
// correctly, only without the chunk sharing.

#include "Editor/Foundation/ChunkedList.h"
#include "Editor/TimelineEdits/TimelineEditState.h"

#include <optional>

namespace Editor {

struct TimelineHistoryStorage {
    struct Entry {
        TimelineEditState rest; // the state with the lists below emptied
        ChunkedList<TimelineZoomRegion> zoomRegions;
        ChunkedList<TimelineZoomRegion> hiddenAutoZooms;
        ChunkedList<TimelineAnnotationRegion> annotationRegions;
        ChunkedList<TimelineCameraClip> cameraClips;
        ChunkedList<TimelineTrimRegion> trimRegions;
        ChunkedList<double> clipSplitTimes;
        std::optional<ChunkedList<TimelineClip>> clipList;
        ChunkedList<TimelineAudioClip> audioClips;
        ChunkedList<TimelineAudioClip> musicClips;
    };

    static Entry store(const TimelineEditState& state, const Entry* neighbour);
    static TimelineEditState restore(const Entry& entry);
};

} // namespace Editor
