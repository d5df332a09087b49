#include "Editor/TimelineEdits/TimelineEditEvent.h"

#include "Editor/Timeline/TimelineJsonWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include <nlohmann/json.hpp>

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
        // A transcript's only numbers are its words' times, read here as they stand: writing half a million words
        // out only to look at them held the main thread most of a second at every opening.
        if (!e.snapshot.captions) return finiteJson(TimelineJson::writeSnapshot(e.snapshot));
        if (!all(e.snapshot.captions->transcripts.get(), [](const auto& transcript) { return usable(transcript); }))
            return false;
        TimelineEditSnapshot rest = e.snapshot;
        rest.captions->transcripts = {};
        return finiteJson(TimelineJson::writeSnapshot(rest));
    }
    bool operator()(const TimelineEditEvent::ReplaceAutoZooms& e) const {
        return all(e.zooms, [](const auto& zoom) { return usable(zoom); });
    }
    bool operator()(const TimelineEditEvent::AddClip& e) const {
        return usable(e.clip) && all(e.zooms, [](const auto& zoom) { return usable(zoom); });
    }
    bool operator()(const TimelineEditEvent::AddAudioClip& e) const { return usable(e.clip); }
    bool operator()(const TimelineEditEvent::MoveAudioClip& e) const { return std::isfinite(e.toStart); }
    bool operator()(const TimelineEditEvent::AddMusicClips& e) const {
        return all(e.clips, [](const auto& clip) { return usable(clip); });
    }
    bool operator()(const TimelineEditEvent::ReplaceMusicRow& e) const {
        return all(e.clips, [](const auto& clip) { return usable(clip); });
    }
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
