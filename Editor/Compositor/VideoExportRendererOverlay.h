#pragma once

// What an export lays over its finished frames: the text annotations, and for a plain export (nothing drawn around
// the video, and no pointer, which the frame compositor draws) also the canvas zoom, which then scales the video and
// the texts together. The zoom is sampled at fixed keyframes over the output (see ExportOverlayKeyframes) and read
// linearly between them; each annotation fades in and out over its own span.
//
// Positions here are output pixels with the origin at the bottom-left corner, as the layout rules give them; the
// overlay mirrors them onto the frame. Built once per export; afterwards any thread may draw with it.

#include "Editor/Compositor/ExportOverlayKeyframes.h"
#include "Editor/CursorTelemetry/CursorTelemetryTrack.h"
#include "Editor/Foundation/Geometry.h"
#include "Editor/Look/CursorOverlaySettings.h"
#include "Editor/Look/VideoBackgroundStyling.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include <QImage>

#include <optional>
#include <string>
#include <vector>

namespace Editor::VideoExportRenderer {

struct ExportAnnotationLayer {
    std::string text;
    double fontSize = 0;
    Rect frame;       // bottom-left origin
    double start = 0; // output seconds
    double end = 0;
};

// The canvas transform p ↦ scale × p + translation (bottom-left origin); a zoom by s about F has the translation
// F × (1 − s). Keyframes are read linearly in these components, as a matrix is.
struct ExportCanvasZoom {
    double scale = 1;
    Point translation;

    bool operator==(const ExportCanvasZoom&) const = default;
};

class VideoExportOverlay {
public:
    Size outputSize;
    double duration = 0.001; // the span the keyframes cover
    std::vector<ExportAnnotationLayer> annotations;
    // Keyframes of the canvas zoom; none when the export has no zoom.
    std::optional<ExportOverlayKeyframes::KeyframeTrack<ExportCanvasZoom>> canvasZoom;

    bool isEmpty() const { return annotations.empty() && !canvasZoom; }

    // The zoom of the canvas at an output time (identity without one).
    ExportCanvasZoom zoomAt(double outputTime) const;

    // Draws the layers over `frame` (output size, video already drawn) as they stand at `outputTime`, then
    // applies the canvas zoom to all of it.
    void draw(QImage& frame, double outputTime) const;
};

// Whether a plain export needs an overlay: a zoom, annotation or camera clip in the edits, or a visible pointer with
// recorded samples.
bool needsFinalCanvasOverlayTool(const TimelineEditSnapshot& edits, const CursorTelemetryTrack* cursorTrack,
                                 const CursorOverlaySettings& cursorSettings);

// Where the cropped source sits on the output canvas: inside the styling's padding, fitted and centred, then
// inset as the styling says.
Rect exportSourceContentRect(Size renderSize, Size cropSize, const VideoBackgroundStyling& styling);

// One layer per output span of each annotation region of the recording; none for a region cut out entirely.
std::vector<ExportAnnotationLayer> annotationLayers(const TimelineEditSnapshot& edits,
                                                    const TimelineExportEditPlan& editPlan, Size outputSize);

// The canvas zoom's keyframes; none when the edits hold no zoom or the plan plays nothing.
std::optional<ExportOverlayKeyframes::KeyframeTrack<ExportCanvasZoom>>
finalCanvasZoomAnimation(Size outputSize, const TimelineEditSnapshot& edits, const TimelineExportEditPlan& editPlan,
                         const CursorTelemetryTrack* cursorTrack);

} // namespace Editor::VideoExportRenderer
