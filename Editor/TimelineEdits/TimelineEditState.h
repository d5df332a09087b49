#pragma once

// What the timeline editor works on: the persisted snapshot plus what editing needs and never saves, the current
// selection and the status text of the last edit that set one. The state changes only by the edit events that
// TimelineEditReducer applies; undo and redo replace it whole, so the selection and the status travel with it
// through the history.
//
// The primary selection is held in the single-item fields (a region, a clip, a camera clip, an audio clip);
// `additionalSelection` holds the rest of a multi-selection. Nothing here checks that a selected id still names
// an element; `selectedItems` leaves out zoom and audio items that no longer exist.

#include "Editor/Timeline/TimelineEditSnapshot.h"

#include <QUuid>

#include <optional>
#include <string>
#include <vector>

namespace Editor {

// One selected element of the timeline. Camera clips, trim and annotation regions have no item; they are
// selected only through the state's single-item fields.
struct TimelineSelectedItem {
    enum class Kind { clip, zoom, audio }; // a video clip, a zoom region, an audio clip of either row
    Kind kind = Kind::clip;
    QUuid id;

    static TimelineSelectedItem clip(const QUuid& id) { return {Kind::clip, id}; }
    static TimelineSelectedItem zoom(const QUuid& id) { return {Kind::zoom, id}; }
    static TimelineSelectedItem audio(const QUuid& id) { return {Kind::audio, id}; }

    bool operator==(const TimelineSelectedItem&) const = default;
};

struct TimelineEditState {
    TimelineEditSnapshot snapshot;
    std::vector<TimelineSelectedItem> additionalSelection; // in the order the items were added
    std::optional<TimelineRegionKind> selectedKind;        // the selected region's kind
    std::optional<QUuid> selectedID;                       // the selected region's id
    std::optional<QUuid> selectedClipID;
    std::optional<QUuid> selectedCameraClipID;
    std::optional<QUuid> selectedAudioClipID; // voice row or music row
    std::string statusMessage;

    static const std::string initialStatusMessage;
    // The empty snapshot, nothing selected and the initial status text; built once.
    static const TimelineEditState& empty();

    // The selection as items: the clip, a zoom region (a trim or annotation region adds nothing), the audio clip,
    // then the additional items that are not already listed and still exist. The camera clip is never an item.
    std::vector<TimelineSelectedItem> selectedItems() const;
    // Whether an item still names an element: clip items always count (clip edits prune them themselves).
    bool exists(const TimelineSelectedItem& item) const;
    // Makes a list the whole selection: its first item becomes the primary selection, the rest additional.
    void setSelection(const std::vector<TimelineSelectedItem>& items);
    // Removes the item's first occurrence from the selection, or appends it; stale items drop out on the way.
    void toggleSelected(const TimelineSelectedItem& item);
    // Selects one region (both given) or none, dropping every other selection; the region is not checked.
    void select(std::optional<TimelineRegionKind> kind, std::optional<QUuid> id);
    void clearSelection();

    // Same source, speed step, sound and camera layout; ranges and ids are not compared. Decides whether two
    // neighbouring clips can be joined again when a cut is put back.
    static bool sameClipSettings(const TimelineClip& a, const TimelineClip& b);

    bool operator==(const TimelineEditState&) const = default;
};

std::size_t hashValue(const TimelineSelectedItem& item);

} // namespace Editor

PALLIMOR_STD_HASH(Editor::TimelineSelectedItem)
