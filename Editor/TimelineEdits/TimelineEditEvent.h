#pragma once

// Every change of the timeline is one of these events, applied to a `TimelineEditState` by the reducer; applying
// one may return effects, work outside the state that the driver performs.
//
// A `duration` in a payload is always the length in seconds of the primary recording, which the clip list is
// measured against; an output time is seconds on the edited timeline (after cuts and speed changes); audio times
// are seconds on the timeline. The cases are listed in their fixed order: `value.index()` is the case's number.

#include "Editor/Look/FacecamSettings.h"
#include "Editor/Timeline/TimelineCaptions.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Editor/Timeline/TimelineZoomAnimationPreset.h"
#include "Editor/TimelineEdits/TimelineEditState.h"

#include <QUuid>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Editor {

// A closed range of indices, both ends included.
struct TimelineIndexRange {
    int64_t lower = 0;
    int64_t upper = 0;
    bool operator==(const TimelineIndexRange&) const = default;
};

struct TimelineEditEffect {
    // Generate automatic zooms for the recording at the file, `duration` seconds long, with the preset.
    struct GenerateAutoZooms {
        std::filesystem::path videoURL;
        double duration = 0;
        TimelineZoomAnimationPreset preset = TimelineZoomAnimationPreset::balanced;
        bool operator==(const GenerateAutoZooms&) const = default;
    };

    std::variant<GenerateAutoZooms> value;

    TimelineEditEffect(GenerateAutoZooms effect) : value(std::move(effect)) {} // NOLINT: a case is an effect
    bool operator==(const TimelineEditEffect&) const = default;
};

struct TimelineEditEvent {
    struct ApplySnapshot {
        TimelineEditSnapshot snapshot;
        bool operator==(const ApplySnapshot&) const = default;
    };
    struct Add {
        TimelineRegionKind kind = TimelineRegionKind::zoom;
        double currentTime = 0;
        double duration = 0;
        bool operator==(const Add&) const = default;
    };
    struct RegenerateAutoZoomsRequested {
        std::optional<std::filesystem::path> videoURL;
        double duration = 0;
        TimelineZoomAnimationPreset preset = TimelineZoomAnimationPreset::balanced;
        bool operator==(const RegenerateAutoZoomsRequested&) const = default;
    };
    struct ReplaceAutoZooms {
        std::vector<TimelineZoomRegion> zooms;
        bool operator==(const ReplaceAutoZooms&) const = default;
    };
    struct SplitClip {
        double outputTime = 0;
        double duration = 0;
        bool operator==(const SplitClip&) const = default;
    };
    struct DeleteClip {
        QUuid id;
        double duration = 0;
        bool operator==(const DeleteClip&) const = default;
    };
    struct DeleteOutputRange {
        double start = 0;
        double end = 0;
        double duration = 0;
        bool operator==(const DeleteOutputRange&) const = default;
    };
    struct TrimClip {
        QUuid id;
        bool leadingEdge = false;
        double outputTime = 0;
        double duration = 0;
        bool operator==(const TrimClip&) const = default;
    };
    struct SetClipSpeed {
        QUuid id;
        double speed = 1;
        double duration = 0;
        bool operator==(const SetClipSpeed&) const = default;
    };
    struct AddClip {
        TimelineClip clip;
        TimelineSource source;
        std::vector<TimelineZoomRegion> zooms;
        double duration = 0;
        std::optional<int64_t> index;
        bool operator==(const AddClip&) const = default;
    };
    struct MoveClip {
        QUuid id;
        int64_t toIndex = 0;
        double duration = 0;
        bool operator==(const MoveClip&) const = default;
    };
    struct SplitSelected {
        double outputTime = 0;
        double duration = 0;
        bool operator==(const SplitSelected&) const = default;
    };
    struct ToggleSelected {
        TimelineSelectedItem item;
        bool operator==(const ToggleSelected&) const = default;
    };
    struct AddAudioClip {
        TimelineAudioClip clip;
        TimelineAudioSource source;
        bool operator==(const AddAudioClip&) const = default;
    };
    struct DeleteAudioClip {
        QUuid id;
        bool operator==(const DeleteAudioClip&) const = default;
    };
    struct DeleteAudioRange {
        double start = 0;
        double end = 0;
        bool operator==(const DeleteAudioRange&) const = default;
    };
    struct TrimAudioClip {
        QUuid id;
        bool leadingEdge = false;
        double time = 0;
        bool operator==(const TrimAudioClip&) const = default;
    };
    struct MoveAudioClip {
        QUuid id;
        double toStart = 0;
        bool operator==(const MoveAudioClip&) const = default;
    };
    struct SetAudioClipSpeed {
        QUuid id;
        double speed = 1;
        bool operator==(const SetAudioClipSpeed&) const = default;
    };
    struct SetAudioClipVolume {
        QUuid id;
        double volume = 1;
        bool operator==(const SetAudioClipVolume&) const = default;
    };
    struct SetAudioClipMuted {
        QUuid id;
        bool muted = false;
        bool operator==(const SetAudioClipMuted&) const = default;
    };
    struct SelectAudioClip {
        QUuid id;
        bool operator==(const SelectAudioClip&) const = default;
    };
    struct AddMusicClips {
        std::vector<TimelineAudioClip> clips;
        TimelineAudioSource source;
        bool operator==(const AddMusicClips&) const = default;
    };
    struct DeleteMusicRange {
        double start = 0;
        double end = 0;
        bool operator==(const DeleteMusicRange&) const = default;
    };
    struct ReplaceMusicRow {
        std::vector<TimelineAudioClip> clips;
        std::string status;
        bool operator==(const ReplaceMusicRow&) const = default;
    };
    struct SetClipSounds {
        std::map<QUuid, TimelineRecordingSound> sounds;
        double duration = 0;
        bool operator==(const SetClipSounds&) const = default;
    };
    struct SetAudioClipCleanup {
        QUuid id;
        bool on = false;
        bool operator==(const SetAudioClipCleanup&) const = default;
    };
    struct SetAllVoiceClips {
        double volume = 1;
        bool muted = false;
        bool cleanup = false;
        bool operator==(const SetAllVoiceClips&) const = default;
    };
    struct SetRowMuted {
        TimelineMuteRow row = TimelineMuteRow::clips;
        bool muted = false;
        bool operator==(const SetRowMuted&) const = default;
    };
    struct SetClipCameraLayout {
        QUuid id;
        TimelineCameraLayout layout = TimelineCameraLayout::bubble;
        double duration = 0;
        bool operator==(const SetClipCameraLayout&) const = default;
    };
    struct SetAutoZoomsOff {
        bool off = false;
        bool operator==(const SetAutoZoomsOff&) const = default;
    };
    struct SetCaptionsOn {
        bool on = false;
        bool operator==(const SetCaptionsOn&) const = default;
    };
    struct SetCaptionStyle {
        TimelineCaptionStyle style = TimelineCaptionStyle::box;
        bool operator==(const SetCaptionStyle&) const = default;
    };
    struct SetTranscript {
        TimelineTranscript transcript;
        bool operator==(const SetTranscript&) const = default;
    };
    struct ReplaceCaptionWords {
        int64_t transcript = 0;
        TimelineIndexRange words;
        std::string text;
        bool operator==(const ReplaceCaptionWords&) const = default;
    };
    struct RestoreVideoGap {
        std::optional<std::string> source;
        double lo = 0;
        double hi = 0;
        double limit = 0;
        double duration = 0;
        bool operator==(const RestoreVideoGap&) const = default;
    };
    struct RestoreVoiceGap {
        std::string source;
        double lo = 0;
        double hi = 0;
        double duration = 0;
        bool operator==(const RestoreVoiceGap&) const = default;
    };
    struct AddZoomRegion {
        TimelineZoomRegion region;
        bool operator==(const AddZoomRegion&) const = default;
    };
    struct EnsureCameraClips {
        double duration = 0;
        std::optional<FacecamSettings> fallback;
        bool operator==(const EnsureCameraClips&) const = default;
    };
    struct SplitCameraClip {
        double currentTime = 0;
        double duration = 0;
        std::optional<FacecamSettings> fallback;
        bool operator==(const SplitCameraClip&) const = default;
    };
    struct SelectCameraClip {
        QUuid id;
        bool operator==(const SelectCameraClip&) const = default;
    };
    struct UpdateCameraClipSettings {
        QUuid id;
        FacecamSettings settings;
        bool operator==(const UpdateCameraClipSettings&) const = default;
    };
    struct MergeCameraClip {
        QUuid id;
        TimelineCameraMergeDirection direction = TimelineCameraMergeDirection::previous;
        bool operator==(const MergeCameraClip&) const = default;
    };
    struct DeleteCameraClip {
        QUuid id;
        double duration = 0;
        std::optional<FacecamSettings> fallback;
        bool operator==(const DeleteCameraClip&) const = default;
    };
    struct Select {
        std::optional<TimelineRegionKind> kind;
        std::optional<QUuid> id;
        bool operator==(const Select&) const = default;
    };
    struct SelectClip {
        QUuid id;
        bool operator==(const SelectClip&) const = default;
    };
    struct DeleteSelection {
        std::optional<double> duration;
        bool operator==(const DeleteSelection&) const = default;
    };
    struct UpdateSpan {
        TimelineRegionKind kind = TimelineRegionKind::zoom;
        QUuid id;
        TimelineSpan span;
        double duration = 0;
        bool operator==(const UpdateSpan&) const = default;
    };
    struct DeepenZoom {
        QUuid id;
        bool operator==(const DeepenZoom&) const = default;
    };
    struct UpdateZoomDepth {
        QUuid id;
        double depth = 1;
        bool operator==(const UpdateZoomDepth&) const = default;
    };
    struct UpdateZoomFocus {
        QUuid id;
        std::optional<double> focusX;
        std::optional<double> focusY;
        bool operator==(const UpdateZoomFocus&) const = default;
    };
    struct UpdateZoomAnimationPreset {
        QUuid id;
        TimelineZoomAnimationPreset preset = TimelineZoomAnimationPreset::balanced;
        bool operator==(const UpdateZoomAnimationPreset&) const = default;
    };
    struct UpdateZoomSoftness {
        QUuid id;
        std::optional<double> softness;
        bool operator==(const UpdateZoomSoftness&) const = default;
    };
    struct UpdateZoomEasing {
        QUuid id;
        std::optional<TimelineZoomEasing> easing;
        bool operator==(const UpdateZoomEasing&) const = default;
    };
    struct UpdateZoomFollowsCursor {
        QUuid id;
        std::optional<bool> followsCursor;
        bool operator==(const UpdateZoomFollowsCursor&) const = default;
    };
    struct UpdateZoomSpan {
        QUuid id;
        double start = 0;
        double end = 0;
        double duration = 0;
        bool operator==(const UpdateZoomSpan&) const = default;
    };
    struct UpdateAnnotationText {
        QUuid id;
        std::string text;
        bool operator==(const UpdateAnnotationText&) const = default;
    };
    struct Reset {
        bool operator==(const Reset&) const = default;
    };
    struct ClearSelection {
        bool operator==(const ClearSelection&) const = default;
    };

    using Value =
        std::variant<ApplySnapshot, Add, RegenerateAutoZoomsRequested, ReplaceAutoZooms, SplitClip, DeleteClip,
                     DeleteOutputRange, TrimClip, SetClipSpeed, AddClip, MoveClip, SplitSelected, ToggleSelected,
                     AddAudioClip, DeleteAudioClip, DeleteAudioRange, TrimAudioClip, MoveAudioClip, SetAudioClipSpeed,
                     SetAudioClipVolume, SetAudioClipMuted, SelectAudioClip, AddMusicClips, DeleteMusicRange,
                     ReplaceMusicRow, SetClipSounds, SetAudioClipCleanup, SetAllVoiceClips, SetRowMuted,
                     SetClipCameraLayout, SetAutoZoomsOff, SetCaptionsOn, SetCaptionStyle, SetTranscript,
                     ReplaceCaptionWords, RestoreVideoGap, RestoreVoiceGap, AddZoomRegion, EnsureCameraClips,
                     SplitCameraClip, SelectCameraClip, UpdateCameraClipSettings, MergeCameraClip, DeleteCameraClip,
                     Select, SelectClip, DeleteSelection, UpdateSpan, DeepenZoom, UpdateZoomDepth, UpdateZoomFocus,
                     UpdateZoomAnimationPreset, UpdateZoomSoftness, UpdateZoomEasing, UpdateZoomFollowsCursor,
                     UpdateZoomSpan, UpdateAnnotationText, Reset, ClearSelection>;

    Value value;

    // Any case converts to an event: send(TimelineEditEvent::SplitClip{4.0, 30.0}).
    template <typename Case, typename = std::enable_if_t<std::is_constructible_v<Value, Case&&> &&
                                                         !std::is_same_v<std::decay_t<Case>, TimelineEditEvent>>>
    TimelineEditEvent(Case&& event) : value(std::forward<Case>(event)) {} // NOLINT: a case is an event

    // False when the event would store a number that no document can hold: a time, length or position that is
    // not finite, or a volume that is NaN. The reducer refuses such an event at its entry and changes nothing.
    bool storesOnlyUsableNumbers() const;

    bool operator==(const TimelineEditEvent&) const = default;
};

static_assert(std::variant_size_v<TimelineEditEvent::Value> == 59);

} // namespace Editor
