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
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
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
    // The music's fade gain at a timeline time, 0 … 1; 1 outside the music.
    double musicFadeGain(double time) const;
    std::optional<QUuid> selectedAudioClipID() const;
    bool isRowMuted(TimelineMuteRow row) const;
    // Copies the audio file beside the recording on the thread pool and adds one clip of all of it to the voice
    // row at `at` (the row's end for none) as one undoable edit. Throws AddClipError (nothingLoaded or the
    // import's refusal; the timeline is unchanged then).
    QCoro::Task<QUuid> addAudio(std::filesystem::path from, std::string displayName, std::optional<double> at,
                                int64_t diskFloorBytes);
    // The same for the music row: appended at its end, or, on an empty row, repeated to fill the video (the copies are
    // laid on the pool: a short song over a long video makes thousands). Gives the first new clip's id.
    QCoro::Task<QUuid> addMusic(std::filesystem::path from, std::string displayName, int64_t diskFloorBytes);
    // Each of these is one undoable edit; the timeline decides what an unknown id does.
    void deleteAudioClip(const QUuid& id);
    void deleteAudioSpan(double lower, double upper);
    void deleteMusicSpan(double lower, double upper);
    void moveAudioClip(const QUuid& id, double toStart);
    void trimAudioClip(const QUuid& id, bool leadingEdge, double time);
    void setAudioClipSpeed(const QUuid& id, double speed);
    void setAudioClipVolume(const QUuid& id, double volume);
    void setAudioClipMuted(const QUuid& id, bool muted);
    void setRowMuted(TimelineMuteRow row, bool muted);
    // Sets the recording's sound of one video clip.
    void setClipSound(const QUuid& clipID, const TimelineRecordingSound& sound);
    // `change` applied to the sound of the selected video clip (none while a voice or music clip is selected), as
    // one edit; false, with nothing recorded, when nothing is selected or the sound stays as it was.
    bool changeSelectedClipSound(const std::function<void(TimelineRecordingSound&)>& change);
    // These do nothing for an id they do not find.
    void cycleAudioClipSpeed(const QUuid& id);
    // Voice-row clips only.
    void setAudioClipCleanup(const QUuid& id, bool on);
    void applyVoiceSettingsToAll(const QUuid& fromVoiceClip);
    // System audio and clean-up to every video clip; the microphone only between recording clips.
    void applySoundToAllClips(const QUuid& fromClip);
    // Selection is no step of undo.
    void selectAudioClip(const QUuid& id);

    // Lays the songs of the music row, in the order they first play and each at its file's full length, back to
    // back over the whole video, repeating as needed, as one undoable edit. `id` must be a music clip's; nothing
    // without a recording or for another id. The files are measured, and the songs laid, on the thread pool. Throws
    // AddClipError(unreadableAudio) for a song that does not measure, or when there is nothing to lay.
    QCoro::Task<void> fitMusicToVideo(QUuid id);
    // The numbered plays of songs that repeat within one stretch of music.
    std::map<QUuid, TimelineMusic::Repeat> musicRepeats() const;

    // The levels of the source a key names ("primary", an added video's or audio source's id), read on a
    // background thread; none without a recording or for a key that names nothing that can be measured, and none
    // soon after `stop` is requested.
    QCoro::Task<std::optional<SourceSoundLevels>> loadSoundLevels(std::string key, std::stop_token stop);
    // The key's cleaned voice in as many buckets as `matching.voice`, over the same span; none when there is no
    // cleaned file, nothing to match or nothing read, or once `stop` is requested.
    QCoro::Task<std::optional<std::vector<double>>> loadCleanedVoiceLevels(std::string key, SourceSoundLevels matching,
                                                                           std::stop_token stop);
    // Which kinds of sound (microphone, system audio) a source's file holds: the recording's for none, else the
    // added video source of that id. No roles without a recording, for an audio source's or an unknown id, or for a
    // file that cannot be read. Reads on the pool; a caller includes "Editor/Project/RecordingAudioTracks.h".
    QCoro::Task<RecordingAudioTracks::AudioRoles> audioRoles(std::optional<std::string> source) const;

private:
    EditorTimeline& timeline_;
    const EditorClips& clips_;
};

} // namespace Editor
