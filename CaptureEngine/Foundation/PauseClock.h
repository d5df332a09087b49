#pragma once

#include "Platform/foundation/MediaTime.h"

#include <mutex>
#include <optional>
#include <vector>

namespace CaptureEngine {

// The take's account of paused time, shared by the coordinator (which pauses and resumes it), both movie writers
// and the telemetry recorder. Each maps a host-clock time onto the recording's time line by subtracting the
// pauses before it. A time is mapped by when it was taken, not by when it is asked about: a frame or a sound taken
// just before a pause and handed on by a busy queue after it began still belongs to the take. Every operation holds
// the lock for its whole (short) body; safe from any thread.
class PauseClock {
public:
    void pause(Platform::MediaTime hostTime);
    // A pause whose start is invalid stays running: resuming it would add an undefined length.
    void resume(Platform::MediaTime hostTime);
    // Nothing for a time within a pause (the running one, or one that ended), nor for any time while a pause without
    // a start runs.
    std::optional<Platform::MediaTime> recordingTime(Platform::MediaTime hostTime) const;
    // Where the recording's time line stands at `hostTime`: its recording time, or while paused the recording time
    // at which the pause began (a take that ends during a pause ends there). Invalid while a pause has no start.
    Platform::MediaTime recordedUpTo(Platform::MediaTime hostTime) const;
    // Ended pauses plus, while paused, the running one up to `hostTime`: read with the same instant as the time it
    // is taken from, the recorded length stands still while paused.
    Platform::MediaTime totalPaused(Platform::MediaTime hostTime) const;
    bool isPaused() const;

private:
    mutable std::mutex lock_;
    bool paused_ = false;            // guarded by lock_
    Platform::MediaTime pauseStart_; // guarded by lock_; invalid unless a pause runs
    Platform::MediaTime accumulatedOffset_ = Platform::MediaTime::zero(); // guarded by lock_
    // The ended pauses, oldest first; guarded by lock_. A take has as many as its user made, so they are kept whole.
    struct EndedPause {
        Platform::MediaTime start;
        Platform::MediaTime end;
    };
    std::vector<EndedPause> ended_;
};

} // namespace CaptureEngine
