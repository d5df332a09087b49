#include "Editor/Timeline/TimelineMusic.h"

#include "Editor/Timeline/TimelineBounds.h"
#include "Editor/Timeline/TimelineVolume.h"

#include <algorithm>
#include <cmath>

namespace Editor::TimelineMusic {
namespace {

using Row = TimelineAudioTrack::Row;

// Clips closer than this form one run; a run or clip this short has no fade; a clip whose source starts below
// this plays its song from the beginning.
constexpr double joinSlack = 0.001;
constexpr double holdSlack = 1e-9; // deciding which run holds a time
constexpr double shortestRamp = 1e-6;
constexpr double fadeShare = 0.5;     // the fade is at most half of the run
constexpr double longestFade = 2.0;   // and never longer than this
constexpr double shortestSong = 0.05; // shorter songs are not laid; a shorter leftover stays empty

Row sortedByStart(const Row& clips) {
    Row sorted = clips;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return sorted;
}

TimelineAudioClip songClip(const Song& song, double start, double sourceEnd) {
    TimelineAudioClip clip;
    clip.id = QUuid::createUuid();
    clip.source = song.source;
    clip.start = start;
    clip.sourceStart = 0;
    clip.sourceEnd = sourceEnd;
    clip.speed = 1.0;
    clip.volume = song.volume;
    clip.muted = song.muted;
    return clip;
}

template <typename Change>
std::optional<Row> changeSong(const Row& clips, const QUuid& sameSongAs, Change change) {
    auto chosen = std::find_if(clips.begin(), clips.end(), [&](const auto& clip) { return clip.id == sameSongAs; });
    if (chosen == clips.end()) return std::nullopt;
    Row result = clips;
    for (auto& clip : result)
        if (clip.source == chosen->source) change(clip);
    if (result == clips) return std::nullopt;
    return result;
}

} // namespace

std::vector<Run> runs(const Row& clips, double videoEnd) {
    std::vector<std::pair<double, double>> intervals;
    for (const auto& clip : sortedByStart(clips)) {
        double end = TimelineAudioTrack::end(clip);
        if (!intervals.empty() && clip.start - intervals.back().second < joinSlack)
            intervals.back().second = std::max(intervals.back().second, end);
        else
            intervals.emplace_back(clip.start, end);
    }
    std::vector<Run> result;
    for (auto [start, end] : intervals) {
        double cutEnd = std::min(end, videoEnd);
        double length = cutEnd - start;
        if (length > joinSlack) result.push_back({start, cutEnd, std::min(length * fadeShare, longestFade)});
    }
    return result;
}

double gain(double time, const std::vector<Run>& runs) {
    auto holding = std::find_if(runs.begin(), runs.end(), [&](const Run& run) {
        return run.start - holdSlack <= time && time <= run.end + holdSlack;
    });
    if (holding == runs.end() || !(holding->fade > 0)) return 1.0;
    double value = std::min((time - holding->start) / holding->fade, (holding->end - time) / holding->fade);
    return std::clamp(value, 0.0, 1.0);
}

Envelope envelope(const TimelineAudioClip& clip, const std::vector<Run>& runs, double videoEnd) {
    double s = clip.start;
    double e = std::min(videoEnd, TimelineAudioTrack::end(clip));
    if (!(e - s > joinSlack)) return {};
    auto holding = std::find_if(runs.begin(), runs.end(),
                                [&](const Run& run) { return run.start - joinSlack <= s && e <= run.end + joinSlack; });
    if (holding == runs.end() || !(holding->fade > 0)) return {};
    const std::vector<Run> own{*holding};
    Envelope result;
    auto ramp = [&](double a, double b) {
        if (b - a > shortestRamp) result.ramps.push_back({a, b, gain(a, own), gain(b, own)});
    };
    ramp(std::max(s, holding->start), std::min(holding->start + holding->fade, e));
    ramp(std::max(s, holding->end - holding->fade), std::min(holding->end, e));
    result.initial = gain(s, own);
    return result;
}

Row fitted(const std::vector<Song>& songs, double from, double to) {
    std::vector<Song> playable;
    std::copy_if(songs.begin(), songs.end(), std::back_inserter(playable),
                 [](const Song& song) { return song.duration > shortestSong; });
    // An endless or unknown span would never fill up.
    if (playable.empty() || !std::isfinite(from) || !std::isfinite(to)) return {};
    double t = std::max(from, 0.0);
    double remaining = to - t;
    if (!(remaining > shortestSong)) return {songClip(playable.front(), t, playable.front().duration)};
    Row result;
    // A span no real video reaches (a clip of a file that cannot be measured keeps any saved end) stops at as many
    // clips as a document keeps on a row, rather than at hundreds of millions of copies.
    for (std::size_t next = 0; remaining > shortestSong && result.size() < TimelineBounds::items;
         next = (next + 1) % playable.size()) {
        const Song& song = playable[next];
        double length = std::min(remaining, song.duration);
        result.push_back(songClip(song, t, length));
        if (t + length == t) break; // so far out that a song no longer moves the clock
        t += length;
        remaining = to - t;
    }
    return result;
}

std::map<QUuid, Repeat> repeats(const Row& clips) {
    std::map<QUuid, Repeat> result;
    auto settle = [&](std::map<std::string, std::vector<QUuid>>& groups) {
        for (const auto& [source, group] : groups)
            if (group.size() >= 2)
                for (std::size_t i = 0; i < group.size(); ++i) result[group[i]] = {int64_t(i), int64_t(group.size())};
        groups.clear();
    };
    std::map<std::string, std::vector<QUuid>> groups; // of the current run
    std::optional<double> previousEnd;
    for (const auto& clip : sortedByStart(clips)) {
        if (previousEnd && *previousEnd <= clip.start - joinSlack) settle(groups);
        auto& group = groups[clip.source];
        if (group.empty() || clip.sourceStart < joinSlack) group.push_back(clip.id);
        previousEnd = TimelineAudioTrack::end(clip);
    }
    settle(groups);
    return result;
}

std::optional<Row> setVolume(const Row& clips, const QUuid& sameSongAs, double volume) {
    if (std::isnan(volume)) return std::nullopt; // a NaN gain would silence the song and poison the document
    double held = heldVolume(volume);
    return changeSong(clips, sameSongAs, [&](TimelineAudioClip& clip) { clip.volume = held; });
}

std::optional<Row> setMuted(const Row& clips, const QUuid& sameSongAs, bool muted) {
    return changeSong(clips, sameSongAs, [&](TimelineAudioClip& clip) { clip.muted = muted; });
}

} // namespace Editor::TimelineMusic
