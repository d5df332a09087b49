#include "Editor/TimelineEdits/TimelineEditEvent.h"

#include "Editor/Timeline/TimelineJsonWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Editor {
namespace {

bool finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
}

template <typename List, typename Check>
bool all(const List& list, Check check) {
    return std::all_of(list.begin(), list.end(), check);
}

// A sound whose volumes the edit holds within 0…1: only NaN is refused.
bool usableToHold(const TimelineRecordingSound& sound) {
    return !std::isnan(sound.micVolume) && !std::isnan(sound.systemVolume);
}

bool usable(const TimelineClip& clip) {
    return finite({clip.start, clip.end, clip.speed}) &&
           (!clip.sound || finite({clip.sound->micVolume, clip.sound->systemVolume}));
}

bool usable(const TimelineAudioClip& clip) {
    return finite({clip.start, clip.sourceStart, clip.sourceEnd, clip.speed, clip.volume});
}

bool usable(const TimelineZoomRegion& zoom) {
    return finite({zoom.span.start, zoom.span.end, zoom.depth, zoom.focusX, zoom.focusY}) &&
           (!zoom.softness || std::isfinite(*zoom.softness));
}

bool usable(const TimelineTranscript& transcript) {
    return all(transcript.words, [](const TimelineCaptionWord& word) { return finite({word.start, word.end}); });
}

template <typename List>
bool allUsable(const List& list) {
    return all(list, [](const auto& item) { return usable(item); });
}

bool finiteJson(const Platform::json& value) {
    if (value.is_number_float()) return std::isfinite(value.get<double>());
    if (value.is_structured()) return all(value, [](const Platform::json& element) { return finiteJson(element); });
    return true;
}

// The numbers of an event that would be stored as they come. Times, lengths and positions must be finite: a NaN
// or an infinity in a document makes every later save fail. Volumes may be infinite (they are held within 0…1)
// but not NaN, which would silence the sound. Numbers that the edits themselves hold within a range, snap to a
// step or compare against a clip (playheads, speeds, depths, focus points, ranges to cut) are theirs to judge.
struct StoredNumbers {
    bool operator()(const TimelineEditEvent::ApplySnapshot& e) const {
        // The long lists (clips, voice and music clips, zooms, a transcript's words) are read as they stand: writing
        // tens of thousands out only to look at their numbers held the main thread at every opening. The rest is
        // written out, so that no number it stores goes unseen.
        const TimelineEditSnapshot& snapshot = e.snapshot;
        if ((snapshot.clipList && !allUsable(snapshot.clipList->get())) || !allUsable(snapshot.audioClips.get()) ||
            !allUsable(snapshot.musicClips.get()) || !allUsable(snapshot.zoomRegions.get()) ||
            !allUsable(snapshot.hiddenAutoZooms.get()) ||
            (snapshot.captions && !allUsable(snapshot.captions->transcripts.get())))
            return false;
        TimelineEditSnapshot rest = snapshot;
        if (rest.clipList) rest.clipList = SharedList<TimelineClip>{};
        rest.audioClips = {};
        rest.musicClips = {};
        rest.zoomRegions = {};
        rest.hiddenAutoZooms = {};
        if (rest.captions) rest.captions->transcripts = {};
        return finiteJson(TimelineJson::writeSnapshot(rest));
    }
    bool operator()(const TimelineEditEvent::ReplaceAutoZooms& e) const { return allUsable(e.zooms); }
    bool operator()(const TimelineEditEvent::AddClip& e) const { return usable(e.clip) && allUsable(e.zooms); }
    bool operator()(const TimelineEditEvent::AddAudioClip& e) const { return usable(e.clip); }
    bool operator()(const TimelineEditEvent::MoveAudioClip& e) const { return std::isfinite(e.toStart); }
    bool operator()(const TimelineEditEvent::AddMusicClips& e) const { return allUsable(e.clips); }
    bool operator()(const TimelineEditEvent::ReplaceMusicRow& e) const { return allUsable(e.clips); }
    bool operator()(const TimelineEditEvent::SetClipSounds& e) const {
        return all(e.sounds, [](const auto& entry) { return usableToHold(entry.second); });
    }
    bool operator()(const TimelineEditEvent::SetAllVoiceClips& e) const { return !std::isnan(e.volume); }
    bool operator()(const TimelineEditEvent::SetTranscript& e) const { return usable(e.transcript); }
    bool operator()(const TimelineEditEvent::RestoreVideoGap& e) const { return finite({e.lo, e.hi, e.limit}); }
    bool operator()(const TimelineEditEvent::AddZoomRegion& e) const { return usable(e.region); }
    template <typename Other>
    bool operator()(const Other&) const {
        return true;
    }
};

} // namespace

bool TimelineEditEvent::storesOnlyUsableNumbers() const { return std::visit(StoredNumbers{}, value); }

} // namespace Editor
