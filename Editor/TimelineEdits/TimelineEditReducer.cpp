#include "Editor/TimelineEdits/TimelineEditReducer.h"

#include "Editor/TimelineEdits/CaptionLayoutRetyping.h"
#include "Editor/TimelineEdits/TimelineAudioEdits.h"
#include "Editor/TimelineEdits/TimelineCameraClips.h"
#include "Editor/TimelineEdits/TimelineClipEdits.h"
#include "Editor/TimelineEdits/TimelineRowEdits.h"
#include "Editor/TimelineEdits/TimelineSelectionEdits.h"
#include "Editor/TimelineEdits/TimelineZoomEdits.h"
#include "Editor/TimelineEdits/TimelineZoomRegions.h"

#include <algorithm>

namespace Editor {
namespace {

using Event = TimelineEditEvent;
using Effects = std::vector<TimelineEditEffect>;

void addZoomRegion(TimelineEditState& state, const TimelineZoomRegion& zoom) {
    const auto& zooms = state.snapshot.zoomRegions;
    bool overlaps = std::any_of(zooms.begin(), zooms.end(), [&](const TimelineZoomRegion& other) {
        return other.source == zoom.source && other.span.start < zoom.span.end && zoom.span.start < other.span.end;
    });
    if (overlaps) {
        state.statusMessage = "Cannot place zoom on top of another zoom.";
        return;
    }
    state.snapshot.zoomRegions.push_back(zoom);
    state.select(TimelineRegionKind::zoom, zoom.id);
}

// Hiding the automatic zooms drops a selected zoom that went with them.
void setAutoZoomsOff(TimelineEditState& state, bool off) {
    TimelineZoomRegions::setAutoZoomsOff(state.snapshot, off);
    if (!off || state.selectedKind != TimelineRegionKind::zoom || !state.selectedID) return;
    const auto& zooms = state.snapshot.zoomRegions;
    if (std::none_of(zooms.begin(), zooms.end(), [&](const auto& zoom) { return zoom.id == *state.selectedID; }))
        state.clearSelection();
}

void setCaptionsOn(TimelineEditSnapshot& snapshot, bool on) {
    if (snapshot.captions)
        snapshot.captions->on = on;
    else if (on)
        snapshot.captions = TimelineCaptions{true, TimelineCaptionStyle::box, {}};
}

void setTranscript(TimelineEditSnapshot& snapshot, const TimelineTranscript& transcript) {
    if (!snapshot.captions) snapshot.captions = TimelineCaptions{false, TimelineCaptionStyle::box, {}};
    snapshot.captions->setTranscript(transcript);
}

void replaceCaptionWords(TimelineEditSnapshot& snapshot, const TimelineEditEvent::ReplaceCaptionWords& e) {
    if (!snapshot.captions) return;
    if (auto retyped =
            CaptionLayout::replacing(e.transcript, {e.words.lower, e.words.upper}, e.text, *snapshot.captions))
        snapshot.captions = std::move(*retyped);
}

// One overload per event, in the events' order. Each case names the handler that does the work.
struct Reducer {
    TimelineEditState& state;

    Effects operator()(const Event::ApplySnapshot& e) {
        state.snapshot = e.snapshot;
        state.clearSelection();
        state.statusMessage = TimelineEditState::initialStatusMessage;
        return {};
    }
    Effects operator()(const Event::Add& e) {
        TimelineZoomRegions::add(state, e.kind, e.currentTime, e.duration);
        return {};
    }
    Effects operator()(const Event::RegenerateAutoZoomsRequested& e) {
        if (!e.videoURL) {
            state.statusMessage = "Open a recording before generating automatic zooms.";
            return {};
        }
        return {TimelineEditEffect::GenerateAutoZooms{*e.videoURL, e.duration, e.preset}};
    }
    Effects operator()(const Event::ReplaceAutoZooms& e) {
        TimelineZoomRegions::replaceAutoZooms(state, e.zooms);
        return {};
    }
    Effects operator()(const Event::SplitClip& e) {
        TimelineClipEdits::splitClip(state, e.outputTime, e.duration);
        return {};
    }
    Effects operator()(const Event::DeleteClip& e) {
        TimelineClipEdits::deleteClip(state, e.id, e.duration);
        return {};
    }
    Effects operator()(const Event::DeleteOutputRange& e) {
        TimelineClipEdits::deleteOutputRange(state, e.start, e.end, e.duration);
        return {};
    }
    Effects operator()(const Event::TrimClip& e) {
        TimelineClipEdits::trimClip(state, e.id, e.leadingEdge, e.outputTime, e.duration);
        return {};
    }
    Effects operator()(const Event::SetClipSpeed& e) {
        TimelineClipEdits::setClipSpeed(state, e.id, e.speed, e.duration);
        return {};
    }
    Effects operator()(const Event::AddClip& e) {
        TimelineClipEdits::addClip(state, e.clip, e.source, e.zooms, e.duration, e.index);
        return {};
    }
    Effects operator()(const Event::MoveClip& e) {
        TimelineClipEdits::moveClip(state, e.id, e.toIndex, e.duration);
        return {};
    }
    Effects operator()(const Event::SplitSelected& e) {
        TimelineSelectionEdits::splitSelected(state, e.outputTime, e.duration);
        return {};
    }
    Effects operator()(const Event::ToggleSelected& e) {
        state.toggleSelected(e.item);
        return {};
    }
    Effects operator()(const Event::AddAudioClip& e) {
        TimelineRowEdits::addAudioClip(state, e.clip, e.source);
        return {};
    }
    Effects operator()(const Event::DeleteAudioClip& e) {
        TimelineRowEdits::deleteAudioClip(state, e.id);
        return {};
    }
    Effects operator()(const Event::DeleteAudioRange& e) {
        TimelineRowEdits::deleteAudioRange(state, e.start, e.end);
        return {};
    }
    Effects operator()(const Event::TrimAudioClip& e) {
        TimelineRowEdits::trimAudioClip(state, e.id, e.leadingEdge, e.time);
        return {};
    }
    Effects operator()(const Event::MoveAudioClip& e) {
        TimelineRowEdits::moveAudioClip(state, e.id, e.toStart);
        return {};
    }
    Effects operator()(const Event::SetAudioClipSpeed& e) {
        TimelineRowEdits::setAudioClipSpeed(state, e.id, e.speed);
        return {};
    }
    Effects operator()(const Event::SetAudioClipVolume& e) {
        TimelineRowEdits::setAudioClipVolume(state, e.id, e.volume);
        return {};
    }
    Effects operator()(const Event::SetAudioClipMuted& e) {
        TimelineRowEdits::setAudioClipMuted(state, e.id, e.muted);
        return {};
    }
    Effects operator()(const Event::SelectAudioClip& e) {
        state.clearSelection();
        state.selectedAudioClipID = e.id;
        return {};
    }
    Effects operator()(const Event::AddMusicClips& e) {
        TimelineRowEdits::addMusicClips(state, e.clips, e.source);
        return {};
    }
    Effects operator()(const Event::DeleteMusicRange& e) {
        TimelineRowEdits::deleteMusicRange(state, e.start, e.end);
        return {};
    }
    Effects operator()(const Event::ReplaceMusicRow& e) {
        TimelineRowEdits::replaceMusicRow(state, e.clips, e.status);
        return {};
    }
    Effects operator()(const Event::SetClipSounds& e) {
        TimelineClipEdits::setClipSounds(state, e.sounds, e.duration);
        return {};
    }
    Effects operator()(const Event::SetAudioClipCleanup& e) {
        TimelineRowEdits::setAudioClipCleanup(state, e.id, e.on);
        return {};
    }
    Effects operator()(const Event::SetAllVoiceClips& e) {
        TimelineRowEdits::setAllVoiceClips(state, e.volume, e.muted, e.cleanup);
        return {};
    }
    Effects operator()(const Event::SetRowMuted& e) {
        state.snapshot.setMuted(e.row, e.muted);
        return {};
    }
    Effects operator()(const Event::SetClipCameraLayout& e) {
        TimelineClipEdits::setClipCameraLayout(state, e.id, e.layout, e.duration);
        return {};
    }
    Effects operator()(const Event::SetAutoZoomsOff& e) {
        setAutoZoomsOff(state, e.off);
        return {};
    }
    Effects operator()(const Event::SetCaptionsOn& e) {
        setCaptionsOn(state.snapshot, e.on);
        return {};
    }
    Effects operator()(const Event::SetCaptionStyle& e) {
        if (state.snapshot.captions) state.snapshot.captions->style = e.style;
        return {};
    }
    Effects operator()(const Event::SetTranscript& e) {
        setTranscript(state.snapshot, e.transcript);
        return {};
    }
    Effects operator()(const Event::ReplaceCaptionWords& e) {
        replaceCaptionWords(state.snapshot, e);
        return {};
    }
    Effects operator()(const Event::RestoreVideoGap& e) {
        TimelineClipEdits::restoreVideoGap(state, e.source, e.lo, e.hi, e.limit, e.duration);
        return {};
    }
    Effects operator()(const Event::RestoreVoiceGap& e) {
        TimelineAudioEdits::restoreVoiceGap(state, e.source, e.lo, e.hi, e.duration);
        return {};
    }
    Effects operator()(const Event::AddZoomRegion& e) {
        addZoomRegion(state, e.region);
        return {};
    }
    Effects operator()(const Event::EnsureCameraClips& e) {
        TimelineCameraClips::ensureCameraClips(state, e.duration, e.fallback);
        return {};
    }
    Effects operator()(const Event::SplitCameraClip& e) {
        TimelineCameraClips::splitCameraClip(state, e.currentTime, e.duration, e.fallback);
        return {};
    }
    Effects operator()(const Event::SelectCameraClip& e) {
        state.clearSelection();
        state.selectedCameraClipID = e.id;
        return {};
    }
    Effects operator()(const Event::UpdateCameraClipSettings& e) {
        TimelineCameraClips::updateCameraClipSettings(state, e.id, e.settings);
        return {};
    }
    Effects operator()(const Event::MergeCameraClip& e) {
        TimelineCameraClips::mergeCameraClip(state, e.id, e.direction);
        return {};
    }
    Effects operator()(const Event::DeleteCameraClip& e) {
        TimelineCameraClips::deleteCameraClip(state, e.id, e.duration, e.fallback);
        return {};
    }
    Effects operator()(const Event::Select& e) {
        state.select(e.kind, e.id);
        return {};
    }
    Effects operator()(const Event::SelectClip& e) {
        state.clearSelection();
        state.selectedClipID = e.id;
        return {};
    }
    Effects operator()(const Event::DeleteSelection& e) {
        TimelineSelectionEdits::deleteSelection(state, e.duration);
        return {};
    }
    Effects operator()(const Event::UpdateSpan& e) {
        TimelineZoomEdits::updateSpan(state, e.kind, e.id, e.span, e.duration);
        return {};
    }
    Effects operator()(const Event::DeepenZoom& e) {
        TimelineZoomEdits::deepenZoom(state, e.id);
        return {};
    }
    Effects operator()(const Event::UpdateZoomDepth& e) {
        TimelineZoomEdits::updateZoomDepth(state, e.id, e.depth);
        return {};
    }
    Effects operator()(const Event::UpdateZoomFocus& e) {
        TimelineZoomEdits::updateZoomFocus(state, e.id, e.focusX, e.focusY);
        return {};
    }
    Effects operator()(const Event::UpdateZoomAnimationPreset& e) {
        TimelineZoomEdits::updateZoomAnimationPreset(state, e.id, e.preset);
        return {};
    }
    Effects operator()(const Event::UpdateZoomSoftness& e) {
        TimelineZoomEdits::updateZoomSoftness(state, e.id, e.softness);
        return {};
    }
    Effects operator()(const Event::UpdateZoomEasing& e) {
        TimelineZoomEdits::updateZoomEasing(state, e.id, e.easing);
        return {};
    }
    Effects operator()(const Event::UpdateZoomFollowsCursor& e) {
        TimelineZoomEdits::updateZoomFollowsCursor(state, e.id, e.followsCursor);
        return {};
    }
    Effects operator()(const Event::UpdateZoomSpan& e) {
        TimelineZoomEdits::updateZoomSpan(state, e.id, e.start, e.end, e.duration);
        return {};
    }
    Effects operator()(const Event::UpdateAnnotationText& e) {
        TimelineZoomEdits::updateAnnotationText(state, e.id, e.text);
        return {};
    }
    Effects operator()(const Event::Reset&) {
        state.snapshot = TimelineEditSnapshot::empty();
        state.clearSelection();
        state.statusMessage = "Timeline edits reset.";
        return {};
    }
    Effects operator()(const Event::ClearSelection&) {
        state.clearSelection();
        return {};
    }
};

} // namespace

namespace TimelineEditReducer {

std::vector<TimelineEditEffect> applying(TimelineEditState& state, const TimelineEditEvent& event) {
    if (!event.storesOnlyUsableNumbers()) return {};
    return std::visit(Reducer{state}, event.value);
}

} // namespace TimelineEditReducer
} // namespace Editor
