#pragma once

// The coordinator's zoom part: the zoom regions as the timeline shows them, the selected region's edits, manual
// zooms and the automatic zooms generated from the pointer track. Each edit is one undoable step through the
// timeline part; selection is no step, and generating the automatic zooms empties the undo history.
//
// Main thread only.

#include "Editor/Coordinator/CoordinatorValues.h"
#include "Editor/Media/EditorTimelineData.h"
#include "Editor/TimelineEdits/AutoZoomTelemetryProblem.h"

#include <QUuid>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

class EditorTimeline;

class EditorZooms {
public:
    explicit EditorZooms(EditorTimeline& timeline);

    // "balanced", "subtle", "snappy", "cinematic", "guided".
    static std::vector<std::string> zoomPresetNames();
    // Replaces the automatic zooms with those the named preset finds in the pointer track (read on this thread),
    // without announcing, and empties the undo history: the generation is no step. Returns the number of zoom
    // regions afterwards. A missing or unreadable pointer track is no error: the zooms are gone and
    // `autoZoomTelemetryProblem` says why. Throws EditorError(nothingLoaded, unknownZoomPreset).
    int generateAutoZooms(const std::string& presetName);
    // The same from `telemetry`, the pointer track already read off the main thread, and its zooms generated there
    // (`AutoZoomTelemetry::prepareInPool`); reads nothing here, and keeps the track for the preview and the export.
    int generateAutoZooms(const std::string& presetName, const AutoZoomTelemetry& telemetry);
    bool autoZoomsOn() const;
    // One undoable edit.
    void setAutoZoomsOn(bool on);
    // Automatic zooms, shown or set aside.
    int autoZoomCount() const;
    int zoomRegionCount() const;
    std::optional<AutoZoomTelemetryProblem> autoZoomTelemetryProblem() const;

    // One pill per zoom region that plays, from its first to its last visible output time.
    std::vector<EditorZoomPill> zoomPills() const;
    std::optional<EditorZoomInspector> selectedZoom() const;
    // Selection is no step of undo; clearing clears the whole selection.
    void selectZoom(const QUuid& id);
    void clearZoomSelection();
    // Each of these edits the selected zoom region as one undoable edit; nothing without one.
    void setSelectedZoomAmount(double amount);
    void setSelectedZoomSoftness(double softness);
    void setSelectedZoomEasing(bool smooth);
    void setSelectedZoomFollowsCursor(bool follows);
    // 0.2 softer, at most 1.
    void softenSelectedZoom();
    // Moves or resizes the region to the output span between the two times (either order), mapped into its own
    // source; also needs a recording of positive length.
    void setSelectedZoomSpan(double startOutputTime, double endOutputTime);
    void removeSelectedZoom();
    // The region with the id becomes the selection, then moves or resizes as `setSelectedZoomSpan` does: a drag on
    // the timeline carries the region it took hold of.
    CoordinatorValues::EditOutcome setZoomSpan(const QUuid& id, double startOutputTime, double endOutputTime);
    // A manual zoom of a second from the source position under the output time, as one undoable edit. Only zooms
    // of the same source refuse it. Its id, or none when refused or without a recording of positive length.
    std::optional<QUuid> addManualZoom(double outputTime);

private:
    int generateAutoZooms(const std::string& presetName, const AutoZoomTelemetry* telemetry);

    // The pills last found, with the plan and the zoom regions they were found from: the window asks for them at
    // every update of the timeline, and finding them goes through every segment each zoom plays in.
    struct FoundPills {
        std::shared_ptr<const TimelineExportEditPlan> plan;
        SharedList<TimelineZoomRegion> zoomRegions;
        std::vector<EditorZoomPill> pills;
    };

    EditorTimeline& timeline_;
    mutable std::optional<FoundPills> pills_;
};

} // namespace Editor
