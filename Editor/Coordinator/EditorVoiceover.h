#pragma once

// The coordinator's voiceover part: planning, committing and recovering voiceover takes, and the voice and music
// rows as a player item of their own. A committed take is one undoable step through the timeline part.
//
// Main thread only. The coroutines suspend while files are measured or opened on the pool; it is a QObject so that
// a coroutine can tell whether the part (and with it the project) is still there when it resumes.

#include <QCoroTask>
#include <QObject>
#include <QUuid>

#include <optional>
#include <string>

namespace Editor {

class EditorTimeline;
struct AudioTrackPlayback;
struct VoiceoverRecovery;
struct VoiceoverTakePlan;

class EditorVoiceover : public QObject {
public:
    explicit EditorVoiceover(EditorTimeline& timeline);

    std::string nextVoiceoverName() const;
    VoiceoverTakePlan planVoiceoverTake(double time) const;
    QCoro::Task<std::optional<QUuid>> commitVoiceoverTake(VoiceoverTakePlan plan);
    QCoro::Task<VoiceoverRecovery> recoverInterruptedTakes();
    QCoro::Task<std::optional<AudioTrackPlayback>> makeAudioTrackPlayback();

private:
    EditorTimeline& timeline_;
};

} // namespace Editor
