#pragma once

// The drawing data of one span of composition time for the frame compositor. Fields up to `facecamFallbackSettings`
// are fixed when the instruction is made; `sourceInstructions`, `playPlan` and `captions` may be set by the builder
// before the instruction is handed to the video composition (as `shared_ptr<const …>`). From then on nothing
// changes it and any thread may read it.
//
// Geometry given here has its origin at the top-left corner, y growing downwards.

#include "Editor/Compositor/CaptionDrawing.h"
#include "Editor/Compositor/VideoCompositionRequest.h"
#include "Editor/CursorTelemetry/CursorTelemetryTrack.h"
#include "Editor/Foundation/Geometry.h"
#include "Editor/Look/CursorOverlaySettings.h"
#include "Editor/Look/FacecamSettings.h"
#include "Editor/Look/VideoBackgroundStyling.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include <QSize>
#include <QTransform>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

class VideoBackgroundCompositionInstruction : public VideoCompositionInstruction {
public:
    struct Fields {
        VideoCompositionTimeRange timeRange;
        // For one source: its track, then its facecam track when there is one; for several sources, every track
        // any candidate reads.
        std::optional<std::vector<int32_t>> requiredSourceTrackIDs;
        int32_t sourceTrackID = invalidTrackID; // the screen video drawn by this instruction
        std::optional<int32_t> facecamTrackID;  // absent when the project has no facecam
        VideoBackgroundStyling styling;
        QTransform preferredTransform; // raw frame → upright frame starting at the origin, in pixels (y down)
        Size normalizedSize;           // the upright source frame in pixels
        QTransform facecamPreferredTransform;
        Size facecamNormalizedSize; // (0, 0): the facecam frame's own extent
        Rect cropRect;              // the shown part of the upright source, in source pixels
        Size renderSize;            // the output frame in pixels
        TimelineEditSnapshot edits;
        TimelineExportEditPlan editPlan; // output time → this source's time
        std::optional<CursorTelemetryTrack> cursorTrack;
        CursorOverlaySettings cursorSettings = CursorOverlaySettings::hidden();
        std::optional<FacecamSettings> facecamFallbackSettings;
        // Output pixels per pixel of the size the look was made for: other than 1 for a frame composed at another
        // size (the preview, at the size it is shown at), whose widths given in pixels (the shadow's blur and drop,
        // the facecam's border) scale with it.
        double pixelScale = 1;
        // The whole pixels the cropped picture lands on, centred where the look places it; empty: its edges rounded
        // to the nearest pixel. The preview fixes them at a whole fraction of the stored picture, so that the picture
        // shrinks by a whole factor rather than by a fraction of a pixel more or less.
        QSize picturePixels;
    };

    explicit VideoBackgroundCompositionInstruction(Fields fields) : fields_(std::move(fields)) {}

    const Fields& fields() const { return fields_; }

    // For a timeline of several video sources: one instruction per source key, keyed like the play plan's
    // segments name their source; empty for a single source.
    std::map<std::string, std::shared_ptr<const VideoBackgroundCompositionInstruction>> sourceInstructions;
    // For a timeline of several sources: the plan of the whole timeline.
    std::optional<TimelineExportEditPlan> playPlan;
    // Burned-in captions; null while captions are off.
    std::shared_ptr<const CaptionDrawing> captions;

    VideoCompositionTimeRange timeRange() const override { return fields_.timeRange; }
    bool enablePostProcessing() const override { return false; }
    bool containsTweening() const override { return true; }
    std::optional<std::vector<int32_t>> requiredSourceTrackIDs() const override {
        return fields_.requiredSourceTrackIDs;
    }
    int32_t passthroughTrackID() const override { return invalidTrackID; }

    // The instructions to try, in order, for a frame at composition time `seconds`: the one whose source the play
    // plan's segment names (this one when it names none the map holds), then the others, this one and the source
    // instructions by ascending source track id, none listed twice. The compositor draws with the first whose
    // source track has a frame, so the rest is a fallback order. Pointers live as long as this instruction.
    std::vector<const VideoBackgroundCompositionInstruction*> candidates(double seconds) const;

    // The same drawing at another render size: this instruction and each source instruction laid out for a frame
    // that much smaller or larger (a source instruction of another size than this one keeps its proportion to it).
    // The look, pointer, zooms, facecam and captions are all sized from the render size, so the frame is the one
    // this instruction draws, scaled. Shares the captions; copies the rest. `picturePixels` is set on this
    // instruction alone (the source instructions' pictures land where their layout rounds them).
    std::shared_ptr<const VideoBackgroundCompositionInstruction> resized(Size renderSize,
                                                                         QSize picturePixels = {}) const;

private:
    Fields fields_;
};

} // namespace Editor
