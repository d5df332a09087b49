#include "Editor/Coordinator/EditorAudio.h"

#include "Editor/Audio/MusicFitting.h"
#include "Editor/Audio/SoundLevelLoading.h"
#include "Editor/Coordinator/EditorClips.h"
#include "Editor/Coordinator/EditorTimeline.h"
#include "Editor/Media/AddClipError.h"
#include "Editor/Media/AddedSourceImporter.h"
#include "Editor/Media/AudioSourceImporter.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Project/RecordingAudioTracks.h"
#include "Editor/Timeline/TimelineClipList.h"
#include "Editor/TimelineEdits/TimelineEditDriver.h"
#include "Platform/foundation/Async.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Editor {

namespace fs = std::filesystem;

namespace {

constexpr double musicVolume = 0.25;

const TimelineAudioClip* findClip(const std::vector<TimelineAudioClip>& row, const QUuid& id) {
    auto found = std::find_if(row.begin(), row.end(), [&](const TimelineAudioClip& clip) { return clip.id == id; });
    return found == row.end() ? nullptr : &*found;
}

// One play of all of an imported file.
TimelineAudioClip wholeFile(const AudioSourceImporter::Imported& imported, double start, double volume) {
    TimelineAudioClip clip;
    clip.id = QUuid::createUuid();
    clip.source = imported.source.id;
    clip.start = start;
    clip.sourceStart = 0;
    clip.sourceEnd = imported.duration;
    clip.speed = 1;
    clip.volume = volume;
    return clip;
}

void removeImportedAudio(const fs::path& primary, const TimelineAudioSource& source) {
    if (auto file = ProjectSourceFiles::audioFile(primary, source)) AddedSourceImporter::removePlaced({*file});
}

// Copies the file beside the recording on the pool. When the audio part is gone by then, the project closed and
// nothing will ever play the copy: it is removed again and there is no recording to add to.
QCoro::Task<AudioSourceImporter::Imported> importBeside(QPointer<EditorAudio> audio, fs::path primary, fs::path from,
                                                        std::string displayName, int64_t diskFloorBytes) {
    auto job = [primary, from, displayName, diskFloorBytes] {
        return AudioSourceImporter::importAudio(from, displayName, primary, diskFloorBytes);
    };
    auto importing = Platform::runInPool(std::move(job));
    AudioSourceImporter::Imported imported = co_await std::move(importing);
    if (!audio) {
        removeImportedAudio(primary, imported.source);
        throw AddClipError::nothingLoaded();
    }
    co_return imported;
}

} // namespace

EditorAudio::EditorAudio(EditorTimeline& timeline, const EditorClips& clips) : timeline_(timeline), clips_(clips) {}

std::vector<EditorAudioClip> EditorAudio::audioClips() const {
    return EditorTimelineData::audioClips(timeline_.driver().state().snapshot);
}

std::vector<EditorAudioClip> EditorAudio::musicClips() const {
    return EditorTimelineData::musicClips(timeline_.driver().state().snapshot);
}

double EditorAudio::audioTrackEnd() const {
    return TimelineAudioTrack::end(timeline_.driver().state().snapshot.audioClips);
}
double EditorAudio::musicTrackEnd() const {
    return TimelineAudioTrack::end(timeline_.driver().state().snapshot.musicClips);
}

double EditorAudio::musicFadeGain(double time) const {
    // The view draws every run whole, also past the video's end.
    auto runs = TimelineMusic::runs(timeline_.driver().state().snapshot.musicClips, std::numeric_limits<double>::max());
    return TimelineMusic::gain(time, runs);
}

std::optional<QUuid> EditorAudio::selectedAudioClipID() const { return timeline_.driver().state().selectedAudioClipID; }

bool EditorAudio::isRowMuted(TimelineMuteRow row) const {
    const auto& muted = timeline_.driver().state().snapshot.mutedRows;
    return std::find(muted.begin(), muted.end(), row) != muted.end();
}

QCoro::Task<QUuid> EditorAudio::addAudio(fs::path from, std::string displayName, std::optional<double> at,
                                         int64_t diskFloorBytes) {
    if (!timeline_.recording()) throw AddClipError::nothingLoaded();
    auto importing =
        importBeside(this, timeline_.recording()->screenVideo, std::move(from), displayName, diskFloorBytes);
    AudioSourceImporter::Imported imported = co_await std::move(importing);
    // Read after the import: the row may have changed meanwhile. A start that is not a number means none.
    double start =
        at && std::isfinite(*at) ? *at : TimelineAudioTrack::end(timeline_.driver().state().snapshot.audioClips);
    TimelineAudioClip clip = wholeFile(imported, start, 1);
    timeline_.announceAndSend(TimelineEditEvent::AddAudioClip{clip, imported.source});
    co_return clip.id;
}

QCoro::Task<QUuid> EditorAudio::addMusic(fs::path from, std::string displayName, int64_t diskFloorBytes) {
    if (!timeline_.recording()) throw AddClipError::nothingLoaded();
    const fs::path primary = timeline_.recording()->screenVideo;
    auto importing = importBeside(this, primary, std::move(from), displayName, diskFloorBytes);
    AudioSourceImporter::Imported imported = co_await std::move(importing);
    QPointer<EditorAudio> self(this);
    std::vector<TimelineAudioClip> clips;
    std::optional<double> laidOver; // the video's length the clips fill
    // A first song fills the whole video, repeating: a short song over a long video makes many copies, laid on the
    // pool. The row and the length are read again once laid: another song added meanwhile is followed rather than
    // overlaid, and a length an edit changed is filled again.
    for (;;) {
        const auto& music = timeline_.driver().state().snapshot.musicClips;
        if (!music.empty()) {
            clips = {wholeFile(imported, TimelineAudioTrack::end(music), musicVolume)};
            break;
        }
        const double length = timeline_.outputDuration();
        if (laidOver == length) break;
        TimelineMusic::Song song{imported.source.id, imported.duration, musicVolume, false};
        auto job = [song, length] { return TimelineMusic::fitted({song}, 0, length); };
        auto laying = Platform::runInPool(std::move(job));
        clips = co_await std::move(laying);
        if (!self) {
            removeImportedAudio(primary, imported.source);
            throw AddClipError::nothingLoaded();
        }
        laidOver = length;
    }
    if (clips.empty()) {
        removeImportedAudio(primary, imported.source);
        throw AddClipError(AddClipError::Kind::unreadableAudio, displayName);
    }
    timeline_.announceAndSend(TimelineEditEvent::AddMusicClips{clips, imported.source});
    co_return clips.front().id;
}

void EditorAudio::deleteAudioClip(const QUuid& id) {
    timeline_.announceAndSend(TimelineEditEvent::DeleteAudioClip{id});
}

void EditorAudio::deleteAudioSpan(double lower, double upper) {
    timeline_.announceAndSend(TimelineEditEvent::DeleteAudioRange{lower, upper});
}

void EditorAudio::deleteMusicSpan(double lower, double upper) {
    timeline_.announceAndSend(TimelineEditEvent::DeleteMusicRange{lower, upper});
}

void EditorAudio::moveAudioClip(const QUuid& id, double toStart) {
    timeline_.announceAndSend(TimelineEditEvent::MoveAudioClip{id, toStart});
}

void EditorAudio::trimAudioClip(const QUuid& id, bool leadingEdge, double time) {
    timeline_.announceAndSend(TimelineEditEvent::TrimAudioClip{id, leadingEdge, time});
}

void EditorAudio::setAudioClipSpeed(const QUuid& id, double speed) {
    timeline_.announceAndSend(TimelineEditEvent::SetAudioClipSpeed{id, speed});
}

void EditorAudio::setAudioClipVolume(const QUuid& id, double volume) {
    timeline_.announceAndSend(TimelineEditEvent::SetAudioClipVolume{id, volume});
}

void EditorAudio::setAudioClipMuted(const QUuid& id, bool muted) {
    timeline_.announceAndSend(TimelineEditEvent::SetAudioClipMuted{id, muted});
}

void EditorAudio::setRowMuted(TimelineMuteRow row, bool muted) {
    timeline_.announceAndSend(TimelineEditEvent::SetRowMuted{row, muted});
}

void EditorAudio::setClipSound(const QUuid& clipID, const TimelineRecordingSound& sound) {
    timeline_.announceAndSend(TimelineEditEvent::SetClipSounds{{{clipID, sound}}, timeline_.recordingDuration()});
}

bool EditorAudio::changeSelectedClipSound(const std::function<void(TimelineRecordingSound&)>& change) {
    const auto clip = clips_.selectedClip();
    if (selectedAudioClipID() || !clip) return false;
    TimelineRecordingSound sound = clip->sound;
    change(sound);
    if (sound == clip->sound) return false;
    setClipSound(clip->clipID, sound);
    return true;
}

void EditorAudio::cycleAudioClipSpeed(const QUuid& id) {
    const auto& snapshot = timeline_.driver().state().snapshot;
    const TimelineAudioClip* clip = findClip(snapshot.audioClips, id);
    if (!clip) clip = findClip(snapshot.musicClips, id);
    if (!clip) return;
    const auto& values = EditorClips::clipSpeedValues();
    auto at = std::find(values.begin(), values.end(), TimelineClipSpeed::normalized(clip->speed));
    double next = at == values.end() || at + 1 == values.end() ? values.front() : *(at + 1);
    timeline_.announceAndSend(TimelineEditEvent::SetAudioClipSpeed{id, next});
}

void EditorAudio::setAudioClipCleanup(const QUuid& id, bool on) {
    if (!findClip(timeline_.driver().state().snapshot.audioClips, id)) return;
    timeline_.announceAndSend(TimelineEditEvent::SetAudioClipCleanup{id, on});
}

void EditorAudio::applyVoiceSettingsToAll(const QUuid& fromVoiceClip) {
    const TimelineAudioClip* clip = findClip(timeline_.driver().state().snapshot.audioClips, fromVoiceClip);
    if (!clip) return;
    timeline_.announceAndSend(
        TimelineEditEvent::SetAllVoiceClips{clip->volume, clip->muted, clip->voiceCleanup.value_or(false)});
}

void EditorAudio::applySoundToAllClips(const QUuid& fromClip) {
    auto all = clips_.clips();
    auto from = std::find_if(all.begin(), all.end(), [&](const EditorClip& clip) { return clip.clipID == fromClip; });
    if (from == all.end()) return;
    std::map<QUuid, TimelineRecordingSound> sounds;
    for (const EditorClip& clip : all) {
        TimelineRecordingSound sound = clip.sound;
        sound.systemVolume = from->sound.systemVolume;
        sound.systemMuted = from->sound.systemMuted;
        sound.voiceCleanup = from->sound.voiceCleanup;
        // A microphone exists only on recordings: a plain file's sound is all system audio.
        if (from->isRecording && clip.isRecording) {
            sound.micVolume = from->sound.micVolume;
            sound.micMuted = from->sound.micMuted;
        }
        sounds[clip.clipID] = sound;
    }
    timeline_.announceAndSend(TimelineEditEvent::SetClipSounds{sounds, timeline_.recordingDuration()});
}

void EditorAudio::selectAudioClip(const QUuid& id) {
    timeline_.announce();
    timeline_.driver().selectAudioClip(id);
}

QCoro::Task<void> EditorAudio::fitMusicToVideo(QUuid id) {
    if (!timeline_.recording()) co_return;
    const auto& music = timeline_.driver().state().snapshot.musicClips;
    if (std::none_of(music.begin(), music.end(), [&](const TimelineAudioClip& clip) { return clip.id == id; }))
        co_return;
    std::vector<MusicFitting::RowSong> songs =
        MusicFitting::songsOnRow(music, timeline_.driver().state().snapshot.audioSources);
    auto job = [songs, primary = timeline_.recording()->screenVideo] { return MusicFitting::measure(songs, primary); };
    QPointer<EditorAudio> self(this);
    auto measuring = Platform::runInPool(std::move(job));
    std::vector<TimelineMusic::Song> measured = co_await std::move(measuring);
    if (!self) co_return;
    // The video's length as it is now, and again once laid: edits may have come in while the songs were measured or
    // laid. Laying many copies of short songs over a long video takes a while: on the pool too.
    MusicFitting::Fit fit;
    std::optional<double> laidOver;
    for (double length = timeline_.outputDuration(); laidOver != length; length = timeline_.outputDuration()) {
        auto fitting = [songs, measured, length] { return MusicFitting::lay(songs, measured, length); };
        auto laying = Platform::runInPool(std::move(fitting));
        fit = co_await std::move(laying);
        if (!self) co_return;
        laidOver = length;
    }
    timeline_.announceAndSend(TimelineEditEvent::ReplaceMusicRow{fit.clips, fit.status});
}

std::map<QUuid, TimelineMusic::Repeat> EditorAudio::musicRepeats() const {
    return TimelineMusic::repeats(timeline_.driver().state().snapshot.musicClips);
}

QCoro::Task<std::optional<SourceSoundLevels>> EditorAudio::loadSoundLevels(std::string key, std::stop_token stop) {
    if (!timeline_.recording()) co_return std::nullopt;
    const auto& snapshot = timeline_.driver().state().snapshot;
    auto source = SoundLevelLoading::resolve(timeline_.recording()->screenVideo, timeline_.recording()->duration,
                                             snapshot.sources, snapshot.audioSources, key);
    if (!source) co_return std::nullopt;
    auto loading = SoundLevelLoading::load(*source, std::move(stop));
    std::optional<SourceSoundLevels> levels = co_await std::move(loading);
    co_return levels;
}

QCoro::Task<std::optional<std::vector<double>>>
EditorAudio::loadCleanedVoiceLevels(std::string key, SourceSoundLevels matching, std::stop_token stop) {
    if (!timeline_.recording()) co_return std::nullopt;
    auto loading = SoundLevelLoading::loadCleanedVoice(timeline_.recording()->screenVideo, std::move(key),
                                                       std::move(matching), std::move(stop));
    std::optional<std::vector<double>> levels = co_await std::move(loading);
    co_return levels;
}

QCoro::Task<RecordingAudioTracks::AudioRoles> EditorAudio::audioRoles(std::optional<std::string> source) const {
    // What the pool job reads is taken now: the timeline may change before it runs.
    std::optional<fs::path> recording;
    if (timeline_.recording()) recording = timeline_.recording()->screenVideo;
    return RecordingAudioTracks::loadAudioRoles(std::move(recording), timeline_.snapshot().sources.get(),
                                                std::move(source));
}

} // namespace Editor
