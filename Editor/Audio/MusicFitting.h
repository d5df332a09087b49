#pragma once

// Fitting the music row to the edited video: the songs on the row, in the order in which they first play, are laid
// back to back from the start of the video, the list repeating as often as needed and its last copy cut at the
// video's end. Each song is taken once, at its earliest clip, and keeps that clip's volume and mute; its length is
// its file's, whatever that clip's trim.
//
// Three steps so that only the middle one touches the disk: `songsOnRow` and `lay` are pure; `measure` reads the
// song files, blocks, and belongs off the main thread.

#include "Editor/Timeline/TimelineAudioTrack.h"
#include "Editor/Timeline/TimelineMusic.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Editor::MusicFitting {

// A song of the row, as its earliest clip plays it.
struct RowSong {
    TimelineAudioSource source;
    double volume = 1;
    bool muted = false;

    bool operator==(const RowSong&) const = default;
};

// The row's songs in order of their first clip (clips sorted by start, equal starts in stored order); a clip whose
// source is not among `sources` is passed over.
std::vector<RowSong> songsOnRow(const TimelineAudioTrack::Row& music, const std::vector<TimelineAudioSource>& sources);

// Each song's file, beside the recording `primary`, measured one after another. Blocks. Throws the first
// AddClipError(unreadableAudio, display name) of a song whose file is missing, unreadable or too short.
std::vector<TimelineMusic::Song> measure(const std::vector<RowSong>& songs, const std::filesystem::path& primary);

struct Fit {
    TimelineAudioTrack::Row clips;
    std::string status; // the status text of the edit
};

// The measured songs (with `songs`, in the same order, for their names) laid over [0, outputDuration]. Throws
// AddClipError(unreadableAudio) named by the first song, or "The song" when there is none, when nothing is laid.
Fit lay(const std::vector<RowSong>& songs, const std::vector<TimelineMusic::Song>& measured, double outputDuration);

} // namespace Editor::MusicFitting
