#include "Editor/TimelineEdits/TimelineSelectionEdits.h"

#include "Editor/Timeline/TimelineAudioTrack.h"
#include "Editor/Timeline/TimelineClipList.h"
#include "Editor/TimelineEdits/PlaybackTime.h"
#include "Editor/TimelineEdits/TimelineCameraClips.h"
#include "Editor/TimelineEdits/TimelineClipEdits.h"

#include <algorithm>
#include <set>
#include <string>

namespace Editor::TimelineSelectionEdits {
namespace {

using Item = TimelineSelectedItem;

// The smallest piece a split leaves of a zoom, in its source's seconds.
constexpr double smallestZoomPiece = 0.05;

SharedList<TimelineAudioClip>& rowList(TimelineEditSnapshot& snapshot, TimelineAudioRow row) {
    return row == TimelineAudioRow::voice ? snapshot.audioClips : snapshot.musicClips;
}

// Each `split…` gives the item of the right-hand piece, or nothing when the item stays as it was.
std::optional<Item> splitClip(TimelineEditState& state, const QUuid& id, double t, double duration) {
    auto clips = state.snapshot.clips(duration);
    auto i = TimelineClipList::index(t, clips);
    if (!i || clips[*i].id != id) return std::nullopt;
    auto split = TimelineClipList::split(clips, t);
    if (!split) return std::nullopt;
    Item right = Item::clip((*split)[*i + 1].id);
    state.snapshot.setClips(std::move(*split), duration);
    return right;
}

std::optional<Item> splitZoom(TimelineEditState& state, const QUuid& id, double t, double duration) {
    auto clips = state.snapshot.clips(duration);
    auto i = TimelineClipList::index(t, clips);
    const auto& zooms = state.snapshot.zoomRegions.get();
    auto zoom = std::find_if(zooms.begin(), zooms.end(), [&](const auto& region) { return region.id == id; });
    if (!i || zoom == zooms.end() || zoom->source != clips[*i].source) return std::nullopt;
    double s = TimelineClipList::sourceTime(t, *i, clips);
    if (!(s - zoom->span.start >= smallestZoomPiece && zoom->span.end - s >= smallestZoomPiece)) return std::nullopt;
    TimelineZoomRegion right = *zoom;
    right.id = QUuid::createUuid();
    right.span.start = s;
    auto at = zoom - zooms.begin();
    auto& edited = state.snapshot.zoomRegions.edit();
    edited[std::size_t(at)].span.end = s;
    edited.insert(edited.begin() + at + 1, right);
    return Item::zoom(right.id);
}

std::optional<Item> splitAudio(TimelineEditState& state, const QUuid& id, TimelineAudioRow row, double t) {
    auto& list = rowList(state.snapshot, row);
    auto i = TimelineAudioTrack::index(t, list);
    if (!i || list[*i].id != id) return std::nullopt;
    auto split = TimelineAudioTrack::split(list, t);
    if (!split) return std::nullopt;
    Item right = Item::audio((*split)[*i + 1].id);
    list = std::move(*split);
    return right;
}

std::string deletedText(const std::vector<Item>& items) {
    if (items.size() != 1) return "Deleted " + std::to_string(items.size()) + " items.";
    switch (items.front().kind) {
    case Item::Kind::clip:
        return "Deleted clip.";
    case Item::Kind::zoom:
        return "Deleted zoom.";
    case Item::Kind::audio:
        return "Deleted audio clip.";
    }
    return "Deleted clip.";
}

bool deleteSelectedAnnotation(TimelineEditState& state) {
    if (state.selectedKind != TimelineRegionKind::annotation || !state.selectedID) return false;
    const QUuid id = *state.selectedID;
    const auto& regions = state.snapshot.annotationRegions.get();
    if (std::any_of(regions.begin(), regions.end(), [&](const auto& region) { return region.id == id; })) {
        auto& edited = state.snapshot.annotationRegions.edit();
        edited.erase(std::remove_if(edited.begin(), edited.end(), [&](const auto& region) { return region.id == id; }),
                     edited.end());
    }
    state.clearSelection();
    state.statusMessage = "Deleted annotation.";
    return true;
}

bool deleteAudioItem(TimelineEditState& state, const QUuid& id) {
    auto row = state.snapshot.audioRow(id);
    if (!row) return false;
    auto& list = rowList(state.snapshot, *row);
    auto remaining = TimelineAudioTrack::deleteClip(list, id);
    if (!remaining) return false;
    list = std::move(*remaining);
    pruneSelectedAudioClip(state);
    return true;
}

// The ids among `ids` that named a zoom, now deleted.
std::set<QUuid> deleteZooms(TimelineEditState& state, const std::set<QUuid>& ids) {
    std::set<QUuid> deleted;
    for (const auto& zoom : state.snapshot.zoomRegions)
        if (ids.count(zoom.id) > 0) deleted.insert(zoom.id);
    if (deleted.empty()) return deleted;
    auto& edited = state.snapshot.zoomRegions.edit();
    edited.erase(std::remove_if(edited.begin(), edited.end(), [&](const auto& zoom) { return deleted.count(zoom.id); }),
                 edited.end());
    return deleted;
}

std::set<QUuid> clipIDs(const TimelineEditState& state, double duration) {
    std::set<QUuid> ids;
    for (const auto& clip : state.snapshot.clips(duration)) ids.insert(clip.id);
    return ids;
}

// The clip items whose clips the deletion removed.
std::set<QUuid> deleteClipItems(TimelineEditState& state, const std::set<QUuid>& ids, double duration) {
    std::set<QUuid> before = clipIDs(state, duration);
    TimelineClipEdits::deleteClips(state, ids, duration);
    std::set<QUuid> after = clipIDs(state, duration);
    std::set<QUuid> deleted;
    for (const QUuid& id : ids)
        if (before.count(id) && !after.count(id)) deleted.insert(id);
    return deleted;
}

} // namespace

void pruneSelectedAudioClip(TimelineEditState& state) {
    if (state.selectedAudioClipID && !state.snapshot.audioRow(*state.selectedAudioClipID))
        state.selectedAudioClipID.reset();
}

void splitSelected(TimelineEditState& state, double outputTime, double duration) {
    // A duration that is not a finite number would be stored with the clip list and make the snapshot unequal
    // to itself, so it counts as unusable here as everywhere else.
    bool clipsUsable = TimelineClipEdits::isUsableDuration(duration) && !state.snapshot.clips(duration).empty();
    std::vector<Item> selection;
    bool didSplit = false;
    for (const Item& item : state.selectedItems()) {
        std::optional<Item> right;
        if (item.kind == Item::Kind::audio) {
            auto row = state.snapshot.audioRow(item.id);
            if (!row) continue; // a clip that no row holds leaves the selection
            right = splitAudio(state, item.id, *row, outputTime);
        } else if (clipsUsable) {
            right = item.kind == Item::Kind::clip ? splitClip(state, item.id, outputTime, duration)
                                                  : splitZoom(state, item.id, outputTime, duration);
        }
        selection.push_back(right.value_or(item));
        didSplit = didSplit || right.has_value();
    }
    if (!didSplit) {
        state.statusMessage = "Select a clip under the playhead to split it.";
        return;
    }
    state.setSelection(selection);
    state.statusMessage = "Split at " + formatPlaybackTime(outputTime) + ".";
}

void deleteSelection(TimelineEditState& state, std::optional<double> duration) {
    const auto items = state.selectedItems();
    if (items.empty() && state.selectedCameraClipID && duration) {
        TimelineCameraClips::deleteCameraClip(state, *state.selectedCameraClipID, *duration, std::nullopt);
        return;
    }
    if (deleteSelectedAnnotation(state) || items.empty()) return;
    std::set<QUuid> clipsAndZooms, deletedAudio;
    for (const Item& item : items) {
        if (item.kind != Item::Kind::audio)
            clipsAndZooms.insert(item.id);
        else if (deleteAudioItem(state, item.id))
            deletedAudio.insert(item.id);
    }
    std::set<QUuid> deletedZooms = deleteZooms(state, clipsAndZooms), deletedClips;
    state.clearSelection();
    const std::string statusBefore = state.statusMessage;
    if (!clipsAndZooms.empty() && duration) deletedClips = deleteClipItems(state, clipsAndZooms, *duration);
    // The confirmation names what went, and only when something did; a refusal of the clips speaks for itself.
    std::vector<Item> deleted;
    for (const Item& item : items) {
        const auto& ids = item.kind == Item::Kind::audio  ? deletedAudio
                          : item.kind == Item::Kind::zoom ? deletedZooms
                                                          : deletedClips;
        if (ids.count(item.id)) deleted.push_back(item);
    }
    if (!deleted.empty() && state.statusMessage == statusBefore) state.statusMessage = deletedText(deleted);
}

} // namespace Editor::TimelineSelectionEdits
