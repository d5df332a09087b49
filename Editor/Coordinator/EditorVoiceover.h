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

    // "Voiceover " and one more than the highest number among the voiceover sources' names.
    std::string nextVoiceoverName() const;
    // The plan of a take at a timeline time: a fresh source id, the next name, its sound and marker files beside the
    // recording and the marker's bytes. Throws AddClipError(nothingLoaded) without a recording and the marker
    // encoder's Platform::JsonError for an infinite time. Creates no file; changes nothing.
    VoiceoverTakePlan planVoiceoverTake(double time) const;
    // Adds the recorded take as a voiceover source with one clip on the voice row, as one undoable edit, and returns
    // the clip's id; none, with nothing changed, when the take's sound file is missing, unreadable or holds 0.05 s
    // of sound or less. Measures the file on the pool. The caller deletes the plan's marker only once the project is
    // saved with the take (VoiceoverTakes::removeMarkersOnceSaved).
    QCoro::Task<std::optional<QUuid>> commitVoiceoverTake(VoiceoverTakePlan plan);
    // Commits every take whose marker lies beside the recording and whose source the timeline does not hold, one
    // after another, each its own undo step, with one message per take committed or given up. Deletes no file;
    // the markers it lists go once the project has been saved. Never throws.
    QCoro::Task<VoiceoverRecovery> recoverInterruptedTakes();
    // An item playing the voice and music rows alone, uncut at the video's end; none without a recording or when
    // both rows are empty. Opens the files on the pool; throws MultiSourceComposition::Failure or
    // Platform::MediaError.
    QCoro::Task<std::optional<AudioTrackPlayback>> makeAudioTrackPlayback();

private:
    EditorTimeline& timeline_;
};

} // namespace Editor
