#pragma once

// The coordinator's audio part: the voice and music rows and the recording's sound per clip, bringing in audio
// files, fitting the music to the video and loading sound levels for the views. Each edit is one undoable step
// through the timeline part; selection is no step.
//
// Main thread only. The imports and measurements suspend while files are copied or read on the pool; it is a
// QObject so that a coroutine can tell whether the part (and with it the project) is still there when it resumes.

#include "Editor/Audio/SourceSoundLevels.h"
#include "Editor/Media/EditorTimelineData.h"
#include "Editor/Timeline/TimelineMusic.h"

#include <QCoroTask>
#include <QObject>
#include <QUuid>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

namespace RecordingAudioTracks {
struct AudioRoles;
}
class EditorClips;
class EditorTimeline;

class EditorAudio : public QObject {
public:
    // `clips` gives the video clips whose sound `applySoundToAllClips` sets.
    EditorAudio(EditorTimeline& timeline, const EditorClips& clips);

    std::vector<EditorAudioClip> audioClips() const;
    std::vector<EditorAudioClip> musicClips() const;
    double audioTrackEnd() const;
    double musicTrackEnd() const;
    double musicFadeGain(double time) const;
    std::optional<QUuid> selectedAudioClipID() const;
    bool isRowMuted(TimelineMuteRow row) const;
    QCoro::Task<QUuid> addAudio(std::filesystem::path from, std::string displayName, std::optional<double> at,
                                int64_t diskFloorBytes);
    QCoro::Task<QUuid> addMusic(std::filesystem::path from, std::string displayName, int64_t diskFloorBytes);
    void deleteAudioClip(const QUuid& id);
    void deleteAudioSpan(double lower, double upper);
    void deleteMusicSpan(double lower, double upper);
    void moveAudioClip(const QUuid& id, double toStart);
    void trimAudioClip(const QUuid& id, bool leadingEdge, double time);
    void setAudioClipSpeed(const QUuid& id, double speed);
    void setAudioClipVolume(const QUuid& id, double volume);
    void setAudioClipMuted(const QUuid& id, bool muted);
    void setRowMuted(TimelineMuteRow row, bool muted);
    void setClipSound(const QUuid& clipID, const TimelineRecordingSound& sound);
    void cycleAudioClipSpeed(const QUuid& id);
    void setAudioClipCleanup(const QUuid& id, bool on);
    void applyVoiceSettingsToAll(const QUuid& fromVoiceClip);
    void applySoundToAllClips(const QUuid& fromClip);
    void selectAudioClip(const QUuid& id);

    QCoro::Task<void> fitMusicToVideo(QUuid id);
    std::map<QUuid, TimelineMusic::Repeat> musicRepeats() const;

    QCoro::Task<std::optional<SourceSoundLevels>> loadSoundLevels(std::string key);
    QCoro::Task<std::optional<std::vector<double>>> loadCleanedVoiceLevels(std::string key, SourceSoundLevels matching);
    QCoro::Task<RecordingAudioTracks::AudioRoles> audioRoles(std::optional<std::string> source) const;

private:
    EditorTimeline& timeline_;
    const EditorClips& clips_;
};

} // namespace Editor
