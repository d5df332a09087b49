#pragma once

// The coordinator's zoom part: the zoom regions as the timeline shows them, the selected region's edits, manual
// zooms and the automatic zooms generated from the pointer track. Each edit is one undoable step through the
// timeline part; selection is no step, and generating the automatic zooms empties the undo history.
//
// Main thread only.

#include "Editor/Media/EditorTimelineData.h"
#include "Editor/Timeline/AutoZoomTelemetryProblem.h"

#include <QUuid>

#include <optional>
#include <string>
#include <vector>

namespace Editor {

class EditorTimeline;

class EditorZooms {
public:
    explicit EditorZooms(EditorTimeline& timeline);

    static std::vector<std::string> zoomPresetNames();
    int generateAutoZooms(const std::string& presetName);
    bool autoZoomsOn() const;
    void setAutoZoomsOn(bool on);
    int autoZoomCount() const;
    int zoomRegionCount() const;
    std::optional<AutoZoomTelemetryProblem> autoZoomTelemetryProblem() const;

    std::vector<EditorZoomPill> zoomPills() const;
    std::optional<EditorZoomInspector> selectedZoom() const;
    void selectZoom(const QUuid& id);
    void clearZoomSelection();
    void setSelectedZoomAmount(double amount);
    void setSelectedZoomSoftness(double softness);
    void setSelectedZoomEasing(bool smooth);
    void setSelectedZoomFollowsCursor(bool follows);
    void softenSelectedZoom();
    void setSelectedZoomSpan(double startOutputTime, double endOutputTime);
    void removeSelectedZoom();
    std::optional<QUuid> addManualZoom(double outputTime);

private:
    EditorTimeline& timeline_;
};

} // namespace Editor
