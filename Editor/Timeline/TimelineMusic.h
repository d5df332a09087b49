#pragma once

// The song-level rules of the music row, on top of the row algebra of TimelineAudioTrack.h.
//
// Contiguous stretches of music (runs) fade in at their start and out at their end over min(half the run, 2 s);
// the gain at any time, and the volume ramps the audio mix applies inside each clip, follow from the runs. A list
// of songs can be laid end to end over a span of the video, repeating the list as needed; clips that replay a
// song from its beginning within one run are numbered; the volume or mute of a song changes on all its clips.
// All times are output seconds. Every function is pure and safe to call from any thread.

#include "Editor/Timeline/TimelineAudioTrack.h"

#include <QUuid>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Editor::TimelineMusic {

// One song offered for fitting.
struct Song {
    std::string source;  // its audio source id
    double duration = 0; // seconds of the song's file
    double volume = 1;
    bool muted = false;

    bool operator==(const Song&) const = default;
};

// A stretch of uninterrupted music, never ending after the video.
struct Run {
    double start = 0;
    double end = 0;
    double fade = 0; // length of the fade-in at the start and of the fade-out at the end

    bool operator==(const Run&) const = default;
};

// A linear gain change for the audio mix.
struct Ramp {
    double start = 0;
    double end = 0;
    double fromGain = 0; // 0 … 1
    double toGain = 0;

    bool operator==(const Ramp&) const = default;
};

// The gain at a clip's start and the ramps inside it.
struct Envelope {
    double initial = 1;
    std::vector<Ramp> ramps;

    bool operator==(const Envelope&) const = default;
};

// Where a clip stands among the plays of its song within one run.
struct Repeat {
    int64_t index = 0; // 0 for the first play
    int64_t count = 0; // plays of the song in the run, at least 2

    bool operator==(const Repeat&) const = default;
};

// The runs of the music, in time order; clips closer than 0.001 s join one run, and a run is cut at the video end.
std::vector<Run> runs(const TimelineAudioTrack::Row& clips, double videoEnd);
// The fade gain at a time: 1 outside every run.
double gain(double time, const std::vector<Run>& runs);
// The gain at the clip's start and the fade ramps inside it, taken from the run that holds the clip.
Envelope envelope(const TimelineAudioClip& clip, const std::vector<Run>& runs, double videoEnd);
// New music clips (fresh ids) laying the songs longer than 0.05 s over [from, to], in order and repeating; a
// span of 0.05 s or less gets one whole play of the first song. Empty when no song is long enough. At most
// TimelineBounds::items clips: a longer span is covered from `from` as far as they reach.
TimelineAudioTrack::Row fitted(const std::vector<Song>& songs, double from, double to);
// The repeat position of each clip that replays its song from the beginning within a run with other plays of it.
std::map<QUuid, Repeat> repeats(const TimelineAudioTrack::Row& clips);
// Every clip of the song that the clip with the id plays gets the volume (held within [0, 1]) or the mute; none
// when the id names no clip, the volume is not a number, or nothing changes.
std::optional<TimelineAudioTrack::Row> setVolume(const TimelineAudioTrack::Row& clips, const QUuid& sameSongAs,
                                                 double volume);
std::optional<TimelineAudioTrack::Row> setMuted(const TimelineAudioTrack::Row& clips, const QUuid& sameSongAs,
                                                bool muted);

} // namespace Editor::TimelineMusic
