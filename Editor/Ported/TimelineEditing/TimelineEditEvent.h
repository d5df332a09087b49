#pragma once

// Every change of the timeline is one of these events, applied to a `TimelineEditState` by the reducer; applying
// one may return effects, work outside the state that the driver performs.
//
// A `duration` in a payload is always the length in seconds of the primary recording, which the clip list is
// measured against; an output time is seconds on the edited timeline (after cuts and speed changes); audio times
// are seconds on the timeline. The cases are listed in their fixed order: `value.index()` is the case's number.

#include "Editor/Captions/TimelineCaptions.h"
#include "Editor/Ported/Models/FacecamSettings.h"
#include "Editor/Ported/TimelineEditing/TimelineEditSnapshot.h"
#include "Editor/Ported/TimelineEditing/TimelineEditState.h"
#include "Editor/Ported/TimelineEditing/TimelineZoomAnimationPreset.h"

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
#define PALLIMOR_EVENT_EQUALITY(Name) bool operator==(const Name&) const = default;
    struct ApplySnapshot { TimelineEditSnapshot snapshot; PALLIMOR_EVENT_EQUALITY(ApplySnapshot) };
    struct Add { TimelineRegionKind kind = TimelineRegionKind::zoom; double currentTime = 0; double duration = 0;
                 PALLIMOR_EVENT_EQUALITY(Add) };
    struct RegenerateAutoZoomsRequested {
        std::optional<std::filesystem::path> videoURL;
        double duration = 0;
        TimelineZoomAnimationPreset preset = TimelineZoomAnimationPreset::balanced;
        PALLIMOR_EVENT_EQUALITY(RegenerateAutoZoomsRequested)
    };
    struct ReplaceAutoZooms { std::vector<TimelineZoomRegion> zooms; PALLIMOR_EVENT_EQUALITY(ReplaceAutoZooms) };
    struct SplitClip { double outputTime = 0; double duration = 0; PALLIMOR_EVENT_EQUALITY(SplitClip) };
    struct DeleteClip { QUuid id; double duration = 0; PALLIMOR_EVENT_EQUALITY(DeleteClip) };
    struct DeleteOutputRange { double start = 0; double end = 0; double duration = 0;
                               PALLIMOR_EVENT_EQUALITY(DeleteOutputRange) };
    struct TrimClip { QUuid id; bool leadingEdge = false; double outputTime = 0; double duration = 0;
                      PALLIMOR_EVENT_EQUALITY(TrimClip) };
    struct SetClipSpeed { QUuid id; double speed = 1; double duration = 0; PALLIMOR_EVENT_EQUALITY(SetClipSpeed) };
    struct AddClip {
        TimelineClip clip;
        TimelineSource source;
        std::vector<TimelineZoomRegion> zooms;
        double duration = 0;
        std::optional<int64_t> index;
        PALLIMOR_EVENT_EQUALITY(AddClip)
    };
    struct MoveClip { QUuid id; int64_t toIndex = 0; double duration = 0; PALLIMOR_EVENT_EQUALITY(MoveClip) };
    struct SplitSelected { double outputTime = 0; double duration = 0; PALLIMOR_EVENT_EQUALITY(SplitSelected) };
    struct ToggleSelected { TimelineSelectedItem item; PALLIMOR_EVENT_EQUALITY(ToggleSelected) };
    struct AddAudioClip { TimelineAudioClip clip; TimelineAudioSource source; PALLIMOR_EVENT_EQUALITY(AddAudioClip) };
    struct DeleteAudioClip { QUuid id; PALLIMOR_EVENT_EQUALITY(DeleteAudioClip) };
    struct DeleteAudioRange { double start = 0; double end = 0; PALLIMOR_EVENT_EQUALITY(DeleteAudioRange) };
    struct TrimAudioClip { QUuid id; bool leadingEdge = false; double time = 0; PALLIMOR_EVENT_EQUALITY(TrimAudioClip) };
    struct MoveAudioClip { QUuid id; double toStart = 0; PALLIMOR_EVENT_EQUALITY(MoveAudioClip) };
    struct SetAudioClipSpeed { QUuid id; double speed = 1; PALLIMOR_EVENT_EQUALITY(SetAudioClipSpeed) };
    struct SetAudioClipVolume { QUuid id; double volume = 1; PALLIMOR_EVENT_EQUALITY(SetAudioClipVolume) };
    struct SetAudioClipMuted { QUuid id; bool muted = false; PALLIMOR_EVENT_EQUALITY(SetAudioClipMuted) };
    struct SelectAudioClip { QUuid id; PALLIMOR_EVENT_EQUALITY(SelectAudioClip) };
    struct AddMusicClips { std::vector<TimelineAudioClip> clips; TimelineAudioSource source;
                           PALLIMOR_EVENT_EQUALITY(AddMusicClips) };
    struct DeleteMusicRange { double start = 0; double end = 0; PALLIMOR_EVENT_EQUALITY(DeleteMusicRange) };
    struct ReplaceMusicRow { std::vector<TimelineAudioClip> clips; std::string status;
                             PALLIMOR_EVENT_EQUALITY(ReplaceMusicRow) };
    struct SetClipSounds { std::map<QUuid, TimelineRecordingSound> sounds; double duration = 0;
                           PALLIMOR_EVENT_EQUALITY(SetClipSounds) };
    struct SetAudioClipCleanup { QUuid id; bool on = false; PALLIMOR_EVENT_EQUALITY(SetAudioClipCleanup) };
    struct SetAllVoiceClips { double volume = 1; bool muted = false; bool cleanup = false;
                              PALLIMOR_EVENT_EQUALITY(SetAllVoiceClips) };
    struct SetRowMuted { TimelineMuteRow row = TimelineMuteRow::clips; bool muted = false;
                         PALLIMOR_EVENT_EQUALITY(SetRowMuted) };
    struct SetClipCameraLayout { QUuid id; TimelineCameraLayout layout = TimelineCameraLayout::bubble;
                                 double duration = 0; PALLIMOR_EVENT_EQUALITY(SetClipCameraLayout) };
    struct SetAutoZoomsOff { bool off = false; PALLIMOR_EVENT_EQUALITY(SetAutoZoomsOff) };
    struct SetCaptionsOn { bool on = false; PALLIMOR_EVENT_EQUALITY(SetCaptionsOn) };
    struct SetCaptionStyle { TimelineCaptionStyle style = TimelineCaptionStyle::box;
                             PALLIMOR_EVENT_EQUALITY(SetCaptionStyle) };
    struct SetTranscript { TimelineTranscript transcript; PALLIMOR_EVENT_EQUALITY(SetTranscript) };
    struct ReplaceCaptionWords { int64_t transcript = 0; TimelineIndexRange words; std::string text;
                                 PALLIMOR_EVENT_EQUALITY(ReplaceCaptionWords) };
    struct RestoreVideoGap { std::optional<std::string> source; double lo = 0; double hi = 0; double limit = 0;
                             double duration = 0; PALLIMOR_EVENT_EQUALITY(RestoreVideoGap) };
    struct RestoreVoiceGap { std::string source; double lo = 0; double hi = 0; double duration = 0;
                             PALLIMOR_EVENT_EQUALITY(RestoreVoiceGap) };
    struct AddZoomRegion { TimelineZoomRegion region; PALLIMOR_EVENT_EQUALITY(AddZoomRegion) };
    struct EnsureCameraClips { double duration = 0; std::optional<FacecamSettings> fallback;
                               PALLIMOR_EVENT_EQUALITY(EnsureCameraClips) };
    struct SplitCameraClip { double currentTime = 0; double duration = 0; std::optional<FacecamSettings> fallback;
                             PALLIMOR_EVENT_EQUALITY(SplitCameraClip) };
    struct SelectCameraClip { QUuid id; PALLIMOR_EVENT_EQUALITY(SelectCameraClip) };
    struct UpdateCameraClipSettings { QUuid id; FacecamSettings settings;
                                      PALLIMOR_EVENT_EQUALITY(UpdateCameraClipSettings) };
    struct MergeCameraClip { QUuid id; TimelineCameraMergeDirection direction = TimelineCameraMergeDirection::previous;
                             PALLIMOR_EVENT_EQUALITY(MergeCameraClip) };
    struct DeleteCameraClip { QUuid id; double duration = 0; std::optional<FacecamSettings> fallback;
                              PALLIMOR_EVENT_EQUALITY(DeleteCameraClip) };
    struct Select { std::optional<TimelineRegionKind> kind; std::optional<QUuid> id; PALLIMOR_EVENT_EQUALITY(Select) };
    struct SelectClip { QUuid id; PALLIMOR_EVENT_EQUALITY(SelectClip) };
    struct DeleteSelection { std::optional<double> duration; PALLIMOR_EVENT_EQUALITY(DeleteSelection) };
    struct UpdateSpan { TimelineRegionKind kind = TimelineRegionKind::zoom; QUuid id; TimelineSpan span;
                        double duration = 0; PALLIMOR_EVENT_EQUALITY(UpdateSpan) };
    struct DeepenZoom { QUuid id; PALLIMOR_EVENT_EQUALITY(DeepenZoom) };
    struct UpdateZoomDepth { QUuid id; double depth = 1; PALLIMOR_EVENT_EQUALITY(UpdateZoomDepth) };
    struct UpdateZoomFocus { QUuid id; std::optional<double> focusX; std::optional<double> focusY;
                             PALLIMOR_EVENT_EQUALITY(UpdateZoomFocus) };
    struct UpdateZoomAnimationPreset { QUuid id;
                                       TimelineZoomAnimationPreset preset = TimelineZoomAnimationPreset::balanced;
                                       PALLIMOR_EVENT_EQUALITY(UpdateZoomAnimationPreset) };
    struct UpdateZoomSoftness { QUuid id; std::optional<double> softness; PALLIMOR_EVENT_EQUALITY(UpdateZoomSoftness) };
    struct UpdateZoomEasing { QUuid id; std::optional<TimelineZoomEasing> easing;
                              PALLIMOR_EVENT_EQUALITY(UpdateZoomEasing) };
    struct UpdateZoomFollowsCursor { QUuid id; std::optional<bool> followsCursor;
                                     PALLIMOR_EVENT_EQUALITY(UpdateZoomFollowsCursor) };
    struct UpdateZoomSpan { QUuid id; double start = 0; double end = 0; double duration = 0;
                            PALLIMOR_EVENT_EQUALITY(UpdateZoomSpan) };
    struct UpdateAnnotationText { QUuid id; std::string text; PALLIMOR_EVENT_EQUALITY(UpdateAnnotationText) };
    struct Reset { PALLIMOR_EVENT_EQUALITY(Reset) };
    struct ClearSelection { PALLIMOR_EVENT_EQUALITY(ClearSelection) };
#undef PALLIMOR_EVENT_EQUALITY

    using Value = std::variant<
        ApplySnapshot, Add, RegenerateAutoZoomsRequested, ReplaceAutoZooms, SplitClip, DeleteClip, DeleteOutputRange,
        TrimClip, SetClipSpeed, AddClip, MoveClip, SplitSelected, ToggleSelected, AddAudioClip, DeleteAudioClip,
        DeleteAudioRange, TrimAudioClip, MoveAudioClip, SetAudioClipSpeed, SetAudioClipVolume, SetAudioClipMuted,
        SelectAudioClip, AddMusicClips, DeleteMusicRange, ReplaceMusicRow, SetClipSounds, SetAudioClipCleanup,
        SetAllVoiceClips, SetRowMuted, SetClipCameraLayout, SetAutoZoomsOff, SetCaptionsOn, SetCaptionStyle,
        SetTranscript, ReplaceCaptionWords, RestoreVideoGap, RestoreVoiceGap, AddZoomRegion, EnsureCameraClips,
        SplitCameraClip, SelectCameraClip, UpdateCameraClipSettings, MergeCameraClip, DeleteCameraClip, Select,
        SelectClip, DeleteSelection, UpdateSpan, DeepenZoom, UpdateZoomDepth, UpdateZoomFocus,
        UpdateZoomAnimationPreset, UpdateZoomSoftness, UpdateZoomEasing, UpdateZoomFollowsCursor, UpdateZoomSpan,
        UpdateAnnotationText, Reset, ClearSelection>;

    Value value;

    // Any case converts to an event: send(TimelineEditEvent::SplitClip{4.0, 30.0}).
    template <typename Case, typename = std::enable_if_t<std::is_constructible_v<Value, Case&&> &&
                                                         !std::is_same_v<std::decay_t<Case>, TimelineEditEvent>>>
    TimelineEditEvent(Case&& event) : value(std::forward<Case>(event)) {} // NOLINT: a case is an event

    bool operator==(const TimelineEditEvent&) const = default;
};

static_assert(std::variant_size_v<TimelineEditEvent::Value> == 59);

} // namespace Editor
