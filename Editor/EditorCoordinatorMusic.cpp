#include "Editor/EditorCoordinator.h"

#include "Editor/Audio/MusicFitting.h"
#include "Platform/Async.h"

#include <QPointer>

#include <algorithm>

namespace Editor {

QCoro::Task<void> EditorCoordinator::fitMusicToVideo(QUuid id) {
    if (!recording_) co_return;
    const auto& music = driver_->state().snapshot.musicClips;
    if (std::none_of(music.begin(), music.end(), [&](const TimelineAudioClip& clip) { return clip.id == id; }))
        co_return;
    std::vector<MusicFitting::RowSong> songs = MusicFitting::songsOnRow(music, driver_->state().snapshot.audioSources);
    auto job = [songs, primary = recording_->screenVideo] { return MusicFitting::measure(songs, primary); };
    QPointer<EditorCoordinator> self(this);
    auto measuring = Platform::runInPool(std::move(job));
    std::vector<TimelineMusic::Song> measured = co_await std::move(measuring);
    if (!self) co_return;
    // The video's length as it is now: edits may have come in while the songs were measured.
    MusicFitting::Fit fit = MusicFitting::lay(songs, measured, outputDuration());
    announceAndSend(TimelineEditEvent::ReplaceMusicRow{fit.clips, fit.status});
}

std::map<QUuid, TimelineMusic::Repeat> EditorCoordinator::musicRepeats() const {
    return TimelineMusic::repeats(driver_->state().snapshot.musicClips);
}

} // namespace Editor
