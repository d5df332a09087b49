#include "Editor/TimelineEdits/TimelineEditState.h"

#include "Editor/Timeline/TimelineClipList.h"

#include <algorithm>

namespace Editor {

const std::string TimelineEditState::initialStatusMessage =
    "Use shortcuts to edit. Space plays, Z adds a zoom, T splits the clip, S changes its speed.";

const TimelineEditState& TimelineEditState::empty() {
    static const TimelineEditState state = [] {
        TimelineEditState initial;
        initial.statusMessage = initialStatusMessage;
        return initial;
    }();
    return state;
}

std::vector<TimelineSelectedItem> TimelineEditState::selectedItems() const {
    std::vector<TimelineSelectedItem> items;
    if (selectedClipID) items.push_back(TimelineSelectedItem::clip(*selectedClipID));
    if (selectedKind == TimelineRegionKind::zoom && selectedID)
        items.push_back(TimelineSelectedItem::zoom(*selectedID));
    if (selectedAudioClipID) items.push_back(TimelineSelectedItem::audio(*selectedAudioClipID));
    for (const auto& item : additionalSelection)
        if (std::find(items.begin(), items.end(), item) == items.end() && exists(item)) items.push_back(item);
    return items;
}

bool TimelineEditState::exists(const TimelineSelectedItem& item) const {
    switch (item.kind) {
    case TimelineSelectedItem::Kind::clip:
        return true;
    case TimelineSelectedItem::Kind::zoom:
        return std::any_of(snapshot.zoomRegions.begin(), snapshot.zoomRegions.end(),
                           [&](const auto& region) { return region.id == item.id; });
    case TimelineSelectedItem::Kind::audio:
        return snapshot.audioRow(item.id).has_value();
    }
    return false;
}

void TimelineEditState::clearSelection() {
    additionalSelection.clear();
    selectedKind.reset();
    selectedID.reset();
    selectedClipID.reset();
    selectedCameraClipID.reset();
    selectedAudioClipID.reset();
}

void TimelineEditState::setSelection(const std::vector<TimelineSelectedItem>& items) {
    clearSelection();
    if (items.empty()) return;
    const TimelineSelectedItem& primary = items.front();
    switch (primary.kind) {
    case TimelineSelectedItem::Kind::clip:
        selectedClipID = primary.id;
        break;
    case TimelineSelectedItem::Kind::zoom:
        selectedKind = TimelineRegionKind::zoom;
        selectedID = primary.id;
        break;
    case TimelineSelectedItem::Kind::audio:
        selectedAudioClipID = primary.id;
        break;
    }
    additionalSelection.assign(items.begin() + 1, items.end());
}

void TimelineEditState::toggleSelected(const TimelineSelectedItem& item) {
    auto items = selectedItems();
    auto found = std::find(items.begin(), items.end(), item);
    if (found != items.end())
        items.erase(found);
    else
        items.push_back(item);
    setSelection(items);
}

void TimelineEditState::select(std::optional<TimelineRegionKind> kind, std::optional<QUuid> id) {
    additionalSelection.clear();
    selectedClipID.reset();
    selectedCameraClipID.reset();
    selectedAudioClipID.reset();
    if (kind && id) {
        selectedKind = kind;
        selectedID = id;
    } else {
        selectedKind.reset();
        selectedID.reset();
    }
}

bool TimelineEditState::sameClipSettings(const TimelineClip& a, const TimelineClip& b) {
    return a.source == b.source && TimelineClipSpeed::normalized(a.speed) == TimelineClipSpeed::normalized(b.speed) &&
           a.sound == b.sound && a.cameraLayout() == b.cameraLayout();
}

std::size_t hashValue(const TimelineSelectedItem& item) { return hashMembers(item.kind, item.id); }

} // namespace Editor
