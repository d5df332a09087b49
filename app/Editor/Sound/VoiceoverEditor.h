#pragma once

// What a voiceover take asks of its editor window: whether the project is ready for one, the lock that holds the
// window's edits from the countdown to the end of the take, a plan for a take at the playhead, and the four calls
// that carry the take onto the timeline (begin, advance on each tick, end, commit). An implementation holds its
// window's model weakly: once the window has gone `exists` is false, there is no plan, and the other calls do
// nothing.
//
// Main thread only.

#include "Editor/Audio/VoiceoverTakes.h"
#include "Editor/Media/EditorTimelineData.h"

#include <QCoroTask>

#include <optional>
#include <vector>

namespace App {

class VoiceoverEditor {
public:
    virtual ~VoiceoverEditor() = default;

    virtual bool exists() const = 0;
    // The project is open and ready: a take may count in.
    virtual bool ready() const = 0;
    virtual void setLocked(bool locked) = 0;
    // A take planned at the playhead; none without a window or a loaded project. Throws what the planning throws.
    virtual std::optional<Editor::VoiceoverTakePlan> planTake() = 0;

    // Plays the project from `start` (silent when `muteProject`) while the take grows on the voice row.
    virtual void beginTake(double start, bool muteProject) = 0;
    // The take's length so far and the level buckets heard since the last call.
    virtual void advanceTake(double duration, const std::vector<float>& newLevels) = 0;
    virtual void endTake() = 0;
    // Adds the recorded take to the timeline as one undoable edit; its clip, or none when nothing was added.
    virtual QCoro::Task<std::optional<Editor::EditorAudioClip>> commitTake(Editor::VoiceoverTakePlan plan) = 0;
    virtual void seek(double seconds) = 0;
};

} // namespace App
