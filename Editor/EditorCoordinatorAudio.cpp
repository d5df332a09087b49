#include "Editor/EditorCoordinator.h"

#include "Editor/Media/AddClipError.h"
#include "Editor/Media/AddedSourceImporter.h"
#include "Editor/Media/AudioSourceImporter.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Timeline/TimelineClipList.h"
#include "Platform/Async.h"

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

// Copies the file beside the recording on the pool. When the coordinator is gone by then, the project closed and
// nothing will ever play the copy: it is removed again and there is no recording to add to.
QCoro::Task<AudioSourceImporter::Imported> importBeside(QPointer<EditorCoordinator> coordinator, fs::path primary,
                                                        fs::path from, std::string displayName,
                                                        int64_t diskFloorBytes) {
    auto job = [primary, from, displayName, diskFloorBytes] {
        return AudioSourceImporter::importAudio(from, displayName, primary, diskFloorBytes);
    };
    auto importing = Platform::runInPool(std::move(job));
    AudioSourceImporter::Imported imported = co_await std::move(importing);
    if (!coordinator) {
        removeImportedAudio(primary, imported.source);
        throw AddClipError::nothingLoaded();
    }
    co_return imported;
}

} // namespace

std::vector<EditorAudioClip> EditorCoordinator::audioClips() const {
    return EditorTimelineData::audioClips(driver_->state().snapshot);
}

std::vector<EditorAudioClip> EditorCoordinator::musicClips() const {
    return EditorTimelineData::musicClips(driver_->state().snapshot);
}

double EditorCoordinator::audioTrackEnd() const {
    return TimelineAudioTrack::end(driver_->state().snapshot.audioClips);
}
double EditorCoordinator::musicTrackEnd() const {
    return TimelineAudioTrack::end(driver_->state().snapshot.musicClips);
}

double EditorCoordinator::musicFadeGain(double time) const {
    // The view draws every run whole, also past the video's end.
    auto runs = TimelineMusic::runs(driver_->state().snapshot.musicClips, std::numeric_limits<double>::max());
    return TimelineMusic::gain(time, runs);
}

std::optional<QUuid> EditorCoordinator::selectedAudioClipID() const { return driver_->state().selectedAudioClipID; }

bool EditorCoordinator::isRowMuted(TimelineMuteRow row) const {
    const auto& muted = driver_->state().snapshot.mutedRows;
    return std::find(muted.begin(), muted.end(), row) != muted.end();
}

QCoro::Task<QUuid> EditorCoordinator::addAudio(fs::path from, std::string displayName, std::optional<double> at,
                                               int64_t diskFloorBytes) {
    if (!recording_) throw AddClipError::nothingLoaded();
    auto importing = importBeside(this, recording_->screenVideo, std::move(from), displayName, diskFloorBytes);
    AudioSourceImporter::Imported imported = co_await std::move(importing);
    // Read after the import: the row may have changed meanwhile. A start that is not a number means none.
    double start = at && std::isfinite(*at) ? *at : TimelineAudioTrack::end(driver_->state().snapshot.audioClips);
    TimelineAudioClip clip = wholeFile(imported, start, 1);
    announceAndSend(TimelineEditEvent::AddAudioClip{clip, imported.source});
    co_return clip.id;
}

QCoro::Task<QUuid> EditorCoordinator::addMusic(fs::path from, std::string displayName, int64_t diskFloorBytes) {
    if (!recording_) throw AddClipError::nothingLoaded();
    const fs::path primary = recording_->screenVideo;
    auto importing = importBeside(this, primary, std::move(from), displayName, diskFloorBytes);
    AudioSourceImporter::Imported imported = co_await std::move(importing);
    const auto& music = driver_->state().snapshot.musicClips;
    std::vector<TimelineAudioClip> clips;
    if (!music.empty()) {
        clips.push_back(wholeFile(imported, TimelineAudioTrack::end(music), musicVolume));
    } else {
        // A first song fills the whole video, repeating.
        clips =
            TimelineMusic::fitted({{imported.source.id, imported.duration, musicVolume, false}}, 0, outputDuration());
    }
    if (clips.empty()) {
        removeImportedAudio(primary, imported.source);
        throw AddClipError(AddClipError::Kind::unreadableAudio, displayName);
    }
    announceAndSend(TimelineEditEvent::AddMusicClips{clips, imported.source});
    co_return clips.front().id;
}

void EditorCoordinator::deleteAudioClip(const QUuid& id) { announceAndSend(TimelineEditEvent::DeleteAudioClip{id}); }

void EditorCoordinator::deleteAudioSpan(double lower, double upper) {
    announceAndSend(TimelineEditEvent::DeleteAudioRange{lower, upper});
}

void EditorCoordinator::deleteMusicSpan(double lower, double upper) {
    announceAndSend(TimelineEditEvent::DeleteMusicRange{lower, upper});
}

void EditorCoordinator::moveAudioClip(const QUuid& id, double toStart) {
    announceAndSend(TimelineEditEvent::MoveAudioClip{id, toStart});
}

void EditorCoordinator::trimAudioClip(const QUuid& id, bool leadingEdge, double time) {
    announceAndSend(TimelineEditEvent::TrimAudioClip{id, leadingEdge, time});
}

void EditorCoordinator::setAudioClipSpeed(const QUuid& id, double speed) {
    announceAndSend(TimelineEditEvent::SetAudioClipSpeed{id, speed});
}

void EditorCoordinator::setAudioClipVolume(const QUuid& id, double volume) {
    announceAndSend(TimelineEditEvent::SetAudioClipVolume{id, volume});
}

void EditorCoordinator::setAudioClipMuted(const QUuid& id, bool muted) {
    announceAndSend(TimelineEditEvent::SetAudioClipMuted{id, muted});
}

void EditorCoordinator::setRowMuted(TimelineMuteRow row, bool muted) {
    announceAndSend(TimelineEditEvent::SetRowMuted{row, muted});
}

void EditorCoordinator::setClipSound(const QUuid& clipID, const TimelineRecordingSound& sound) {
    announceAndSend(TimelineEditEvent::SetClipSounds{{{clipID, sound}}, recordingDuration()});
}

void EditorCoordinator::cycleAudioClipSpeed(const QUuid& id) {
    const auto& snapshot = driver_->state().snapshot;
    const TimelineAudioClip* clip = findClip(snapshot.audioClips, id);
    if (!clip) clip = findClip(snapshot.musicClips, id);
    if (!clip) return;
    const auto& values = clipSpeedValues();
    auto at = std::find(values.begin(), values.end(), TimelineClipSpeed::normalized(clip->speed));
    double next = at == values.end() || at + 1 == values.end() ? values.front() : *(at + 1);
    announceAndSend(TimelineEditEvent::SetAudioClipSpeed{id, next});
}

void EditorCoordinator::setAudioClipCleanup(const QUuid& id, bool on) {
    if (!findClip(driver_->state().snapshot.audioClips, id)) return;
    announceAndSend(TimelineEditEvent::SetAudioClipCleanup{id, on});
}

void EditorCoordinator::applyVoiceSettingsToAll(const QUuid& fromVoiceClip) {
    const TimelineAudioClip* clip = findClip(driver_->state().snapshot.audioClips, fromVoiceClip);
    if (!clip) return;
    announceAndSend(TimelineEditEvent::SetAllVoiceClips{clip->volume, clip->muted, clip->voiceCleanup.value_or(false)});
}

void EditorCoordinator::applySoundToAllClips(const QUuid& fromClip) {
    auto all = clips();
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
    announceAndSend(TimelineEditEvent::SetClipSounds{sounds, recordingDuration()});
}

void EditorCoordinator::selectAudioClip(const QUuid& id) {
    emit objectWillChange();
    driver_->selectAudioClip(id);
}

} // namespace Editor
