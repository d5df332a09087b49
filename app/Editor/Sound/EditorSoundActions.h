#pragma once

// The inspector's sound tab: what it edits (the recording tracks of one video clip, a voice clip, a music clip,
// several clips or nothing), whether it can open, and the changes it makes, each carried to the coordinator as one
// undoable edit followed by the view model's after-edit step (which also hands the timeline to the voice clean-up
// queue, so switching clean-up on starts a job). A change that leaves the sound as it was records nothing.
//
// Main thread only. Only fitting the music waits (on the coordinator measuring the songs).

#include "app/Editor/Model/EditorValueTypes.h"

#include <QCoroTask>
#include <QPointer>

namespace App {

class EditorViewModel;

struct EditorSoundActions {
    static EditorSoundTarget soundTarget(const EditorViewModel& model);
    // False only for a video clip of a source known to have neither a microphone nor a system-audio track.
    static bool soundTabEnabled(const EditorViewModel& model);

    // The selected video clip's recording sound.
    static void setClipMicVolume(EditorViewModel& model, double volume);
    static void setClipMicMuted(EditorViewModel& model, bool muted);
    static void setClipSystemVolume(EditorViewModel& model, double volume);
    static void setClipSystemMuted(EditorViewModel& model, bool muted);
    static void setClipVoiceCleanup(EditorViewModel& model, bool on);

    // "Apply to all clips": a video clip's sound to every video clip, or a voice clip's settings to every voice
    // clip; nothing for other targets.
    static void applySoundToAllClips(EditorViewModel& model);
    // Lays the music row over the video's length; a failure shows in the "That couldn't be added" alert. The
    // returned task may be dropped: it holds the model weakly.
    static QCoro::Task<void> fitSelectedMusicToVideo(EditorViewModel& model);

private:
    static QCoro::Task<void> fitMusic(QPointer<EditorViewModel> self);
};

} // namespace App
