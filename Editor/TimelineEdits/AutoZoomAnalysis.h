#pragma once

// The editor's analysis of a recording: the automatic zooms it generates from the pointer track when the recording
// is opened. Both the editor and the fixture author that records what the editor must show go through here, so the
// two always agree on the count.

#include "Editor/Timeline/TimelineZoomAnimationPreset.h"
#include "Editor/TimelineEdits/TimelineEditDriver.h"

#include <QCoroTask>

#include <filesystem>

namespace Editor::AutoZoomAnalysis {

// The preset of the automatic zooms a recording gets when it is opened.
inline constexpr TimelineZoomAnimationPreset openingPreset = TimelineZoomAnimationPreset::balanced;

// Generates the automatic zooms of `screenVideo`, `duration` seconds long, from the pointer track beside it
// (`<base>.cursor.json`) with `preset`, applies them to the driver's timeline as one edit and then forgets the undo
// history, so the generated zooms are not a step the user can undo. Returns how many zoom regions the timeline
// holds afterwards (hand-made ones included). A missing or unreadable pointer track gives no automatic zooms; the
// driver publishes why. Main thread; blocks while it reads the pointer track.
int generate(TimelineEditDriver& driver, const std::filesystem::path& screenVideo, double duration,
             TimelineZoomAnimationPreset preset);

struct Result {
    double duration = 0; // seconds, measured from the movie's packets
    int zoomCount = 0;

    bool operator==(const Result&) const = default;
};

// What the editor finds in a recording opened afresh: the screen video's length and the count `generate` gives with
// the opening preset on an empty timeline. Starts on the main thread and measures the movie off it; throws
// Platform::MediaError when the screen video cannot be read.
QCoro::Task<Result> analyzeRecording(std::filesystem::path screenVideo);

} // namespace Editor::AutoZoomAnalysis
