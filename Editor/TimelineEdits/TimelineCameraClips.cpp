#include "Editor/TimelineEdits/TimelineCameraClips.h"

#include "Editor/TimelineEdits/PlaybackTime.h"

#include <algorithm>
#include <cmath>

namespace Editor::TimelineCameraClips {
namespace {

using Clips = std::vector<TimelineCameraClip>;

constexpr double shortestClip = 0.1;      // after resolution, or the whole duration when shorter
constexpr double smallestSpan = 0.001;    // a resolved clip must be longer; the last clip covers its end within it
constexpr double splitMarginLimit = 0.05; // a split point stays this far from every edge…
constexpr double splitMarginShare = 0.25; // …or a quarter of a shorter recording

// Positive subnormal durations count: the facecam of a recording that short still has a look.
bool validDuration(double duration) { return std::isfinite(duration) && duration > 0; }

void sortByStart(Clips& clips) {
    std::stable_sort(clips.begin(), clips.end(),
                     [](const auto& a, const auto& b) { return a.span.start < b.span.start; });
}

TimelineCameraClip wholeLength(double duration, const FacecamSettings& fallback) {
    return {QUuid::createUuid(), {0, duration}, fallback.clamped()};
}

TimelineSpan resolvedSpan(const TimelineSpan& span, double duration) {
    if (!validDuration(duration)) return {0, 0};
    double minimum = std::min(duration, shortestClip);
    double start = std::min(std::max(span.start, 0.0), std::max(duration - minimum, 0.0));
    double end = std::min(std::max(span.end, start + minimum), duration);
    return {start, end};
}

} // namespace

Clips resolvedCameraClips(const TimelineEditSnapshot& edits, double duration,
                          const std::optional<FacecamSettings>& fallback) {
    Clips resolved;
    for (const auto& clip : edits.cameraClips) {
        TimelineCameraClip held{clip.id, resolvedSpan(clip.span, duration), clip.settings.clamped()};
        if (held.span.end - held.span.start > smallestSpan) resolved.push_back(std::move(held));
    }
    sortByStart(resolved);
    if (resolved.empty() && validDuration(duration) && fallback) resolved.push_back(wholeLength(duration, *fallback));
    return resolved;
}

std::optional<FacecamSettings> activeCameraSettings(const TimelineEditSnapshot& edits, double time, double duration,
                                                    const std::optional<FacecamSettings>& fallback) {
    if (!validDuration(duration)) return std::nullopt;
    const Clips resolved = resolvedCameraClips(edits, duration, fallback);
    for (auto it = resolved.rbegin(); it != resolved.rend(); ++it) {
        bool holds =
            it->span.start <= time && (time < it->span.end || std::abs(it->span.end - duration) <= smallestSpan);
        if (!holds) continue;
        if (!it->settings.enabled) return std::nullopt;
        return it->settings;
    }
    return std::nullopt;
}

void clearCameraLayouts(TimelineEditSnapshot& edits, double duration) {
    if (!edits.clipList || edits.clipList->empty()) return;
    bool anyLayout = std::any_of(edits.clipList->begin(), edits.clipList->end(), [](const TimelineClip& clip) {
        return clip.cameraHidden == true || clip.cameraFullScreen == true;
    });
    if (!anyLayout) return;
    std::vector<TimelineClip> clips = edits.clipList->get();
    for (auto& clip : clips) {
        clip.cameraHidden.reset();
        clip.cameraFullScreen.reset();
    }
    edits.setClips(std::move(clips), duration);
}

void ensureCameraClips(TimelineEditState& state, double duration, const std::optional<FacecamSettings>& fallback) {
    if (state.snapshot.cameraClips.empty() && validDuration(duration) && fallback)
        state.snapshot.cameraClips = Clips{wholeLength(duration, *fallback)};
}

void splitCameraClip(TimelineEditState& state, double time, double duration,
                     const std::optional<FacecamSettings>& fallback) {
    // Worked on a copy: a refused split must not leave the whole-length clip it made to cut from.
    TimelineEditSnapshot edits = state.snapshot;
    if (validDuration(duration) && edits.cameraClips.empty() && fallback)
        edits.cameraClips = Clips{wholeLength(duration, *fallback)};
    if (!validDuration(duration) || edits.cameraClips.empty()) {
        state.statusMessage = recordWithCamera;
        return;
    }
    double margin = std::min(splitMarginLimit, duration * splitMarginShare);
    double at = time > 0 ? std::min(time, duration) : 0.0; // NaN splits nowhere sensible: it counts as 0
    if (!(margin < at && at < duration - margin)) {
        state.statusMessage = playheadOutsideClip;
        return;
    }
    Clips resolved = resolvedCameraClips(edits, duration, fallback);
    auto cut = std::find_if(resolved.begin(), resolved.end(), [&](const auto& clip) {
        return clip.span.start + margin < at && at < clip.span.end - margin;
    });
    if (cut == resolved.end()) {
        state.statusMessage = "There is already a camera split at " + formatPlaybackTime(at) + ".";
        return;
    }
    TimelineCameraClip second{QUuid::createUuid(), {at, cut->span.end}, cut->settings};
    cut->span.end = at;
    QUuid secondID = second.id;
    resolved.insert(cut + 1, std::move(second));
    state.snapshot.cameraClips = std::move(resolved);
    state.clearSelection();
    state.selectedCameraClipID = secondID;
    state.statusMessage = "Split camera at " + formatPlaybackTime(at) + ".";
}

void updateCameraClipSettings(TimelineEditState& state, const QUuid& id, const FacecamSettings& settings) {
    const Clips& clips = state.snapshot.cameraClips;
    auto found = std::find_if(clips.begin(), clips.end(), [&](const auto& clip) { return clip.id == id; });
    if (found != clips.end()) {
        auto index = std::size_t(found - clips.begin());
        state.snapshot.cameraClips.edit()[index].settings = settings.clamped();
    }
    state.selectedCameraClipID = id;
    state.statusMessage = updatedSettings;
}

void mergeCameraClip(TimelineEditState& state, const QUuid& id, TimelineCameraMergeDirection direction) {
    Clips clips = state.snapshot.cameraClips.get();
    sortByStart(clips);
    auto found = std::find_if(clips.begin(), clips.end(), [&](const auto& clip) { return clip.id == id; });
    if (found == clips.end()) return;
    auto i = std::size_t(found - clips.begin());
    if (direction == TimelineCameraMergeDirection::previous ? i == 0 : i + 1 >= clips.size()) return;
    std::size_t j = direction == TimelineCameraMergeDirection::previous ? i - 1 : i + 1;

    // The chosen clip absorbs its neighbour, and its look wins.
    TimelineCameraClip merged{
        id,
        {std::min(clips[i].span.start, clips[j].span.start), std::max(clips[i].span.end, clips[j].span.end)},
        clips[i].settings.clamped()};
    clips.erase(clips.begin() + std::ptrdiff_t(std::max(i, j)));
    clips.erase(clips.begin() + std::ptrdiff_t(std::min(i, j)));
    clips.push_back(std::move(merged));
    sortByStart(clips);
    state.snapshot.cameraClips = std::move(clips);
    state.clearSelection();
    state.selectedCameraClipID = id;
    state.statusMessage = mergedClips;
}

void deleteCameraClip(TimelineEditState& state, const QUuid& id, double duration,
                      const std::optional<FacecamSettings>& fallback) {
    if (!validDuration(duration)) {
        state.statusMessage = openVideoFirst;
        return;
    }
    Clips resolved = resolvedCameraClips(state.snapshot, duration, fallback);
    if (resolved.size() < 2) {
        state.statusMessage = onlyClip;
        return;
    }
    auto found = std::find_if(resolved.begin(), resolved.end(), [&](const auto& clip) { return clip.id == id; });
    if (found == resolved.end()) {
        state.clearSelection();
        state.statusMessage = clipGone;
        return;
    }
    if (!found->settings.enabled) {
        state.statusMessage = alreadyDeleted;
        return;
    }
    found->settings.enabled = false;
    state.snapshot.cameraClips = std::move(resolved);
    state.clearSelection();
    state.selectedCameraClipID = id;
    state.statusMessage = deletedClip;
}

} // namespace Editor::TimelineCameraClips
