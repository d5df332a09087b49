#include "Editor/Audio/MusicFitting.h"

#include "Editor/Media/AddClipError.h"
#include "Editor/Media/AudioSourceImporter.h"
#include "Editor/Project/ProjectSourceFiles.h"

#include <algorithm>

namespace Editor::MusicFitting {

namespace {

const TimelineAudioSource* findSource(const std::vector<TimelineAudioSource>& sources, const std::string& id) {
    for (const TimelineAudioSource& source : sources)
        if (source.id == id) return &source;
    return nullptr;
}

std::string statusText(const std::vector<RowSong>& songs) {
    if (songs.size() == 1) return "Fitted " + songs.front().source.displayName + " to the video.";
    return "Fitted " + std::to_string(songs.size()) + " songs to the video, in order.";
}

} // namespace

std::vector<RowSong> songsOnRow(const TimelineAudioTrack::Row& music, const std::vector<TimelineAudioSource>& sources) {
    TimelineAudioTrack::Row sorted = music;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TimelineAudioClip& a, const TimelineAudioClip& b) { return a.start < b.start; });
    std::vector<RowSong> songs;
    for (const TimelineAudioClip& clip : sorted) {
        bool taken =
            std::any_of(songs.begin(), songs.end(), [&](const RowSong& song) { return song.source.id == clip.source; });
        if (taken) continue;
        if (const TimelineAudioSource* source = findSource(sources, clip.source))
            songs.push_back({*source, clip.volume, clip.muted});
    }
    return songs;
}

std::vector<TimelineMusic::Song> measure(const std::vector<RowSong>& songs, const std::filesystem::path& primary) {
    std::vector<TimelineMusic::Song> measured;
    for (const RowSong& song : songs) {
        auto file = ProjectSourceFiles::audioFile(primary, song.source);
        // A source whose name cannot be formed has no file to play: the same as a missing one.
        if (!file) throw AddClipError(AddClipError::Kind::unreadableAudio, song.source.displayName);
        double duration = AudioSourceImporter::audioDuration(*file, song.source.displayName);
        measured.push_back({song.source.id, duration, song.volume, song.muted});
    }
    return measured;
}

Fit lay(const std::vector<RowSong>& songs, const std::vector<TimelineMusic::Song>& measured, double outputDuration) {
    TimelineAudioTrack::Row clips = TimelineMusic::fitted(measured, 0, outputDuration);
    if (clips.empty())
        throw AddClipError(AddClipError::Kind::unreadableAudio,
                           songs.empty() ? std::string("The song") : songs.front().source.displayName);
    return {std::move(clips), statusText(songs)};
}

} // namespace Editor::MusicFitting
