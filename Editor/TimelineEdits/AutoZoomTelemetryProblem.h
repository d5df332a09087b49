#pragma once

// Why automatic zooms could not be generated for a recording: its pointer track (`<base>.cursor.json`) is not
// there, or is there and cannot be read or decoded. The edit driver publishes it; the editor shows its message.
// With it, the pointer track as the automatic zooms take it: read, or the problem that kept it out, and the zooms
// already generated from it off the main thread.

#include "Editor/Timeline/TimelineRegions.h"
#include "Editor/Timeline/TimelineZoomAnimationPreset.h"
#include "Platform/foundation/CursorTelemetry.h"

#include <QCoroTask>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

enum class AutoZoomTelemetryProblem { missing, unreadable };

// The sentence the editor shows for the problem.
const std::string& message(AutoZoomTelemetryProblem problem);

struct AutoZoomTelemetry {
    std::filesystem::path file; // `<base>.cursor.json` beside the screen video `<base>.mp4`
    // The track as read, shared with whatever else draws from it (the preview and the export), so that the file is
    // parsed once. Never null; empty when there is a problem.
    std::shared_ptr<const Platform::CursorTelemetryPayload> payload =
        std::make_shared<const Platform::CursorTelemetryPayload>();
    std::optional<AutoZoomTelemetryProblem> problem;

    // The automatic zooms of the track for one recording length and preset, generated where the track was read.
    struct Generated {
        double duration = 0;
        TimelineZoomAnimationPreset preset = TimelineZoomAnimationPreset::balanced;
        std::vector<TimelineZoomRegion> regions;
    };
    std::optional<Generated> generated;

    // Where the pointer track of `screenVideo` is kept.
    static std::filesystem::path fileOf(const std::filesystem::path& screenVideo);
    // Reads and parses the pointer track of `screenVideo`. Blocks on the disk and on parsing, which for a take of
    // hours costs a second: where a window waits, use `prepareInPool`. Never throws.
    static AutoZoomTelemetry read(const std::filesystem::path& screenVideo);
    // `read`, and the zooms `preset` finds in the track of a recording `duration` seconds long, in a pool job
    // awaited on the calling thread: neither the parse nor the generation, each as long as the take, holds a window.
    static QCoro::Task<AutoZoomTelemetry> prepareInPool(std::filesystem::path screenVideo, double duration,
                                                        TimelineZoomAnimationPreset preset);

    // The automatic zooms for a recording of `duration` seconds with `preset`: those generated ahead when they are
    // for the same, else generated here from the track (as long as the take: the caller's thread works meanwhile).
    // None when there is a problem.
    std::vector<TimelineZoomRegion> zooms(double duration, TimelineZoomAnimationPreset preset) const;
};

} // namespace Editor
