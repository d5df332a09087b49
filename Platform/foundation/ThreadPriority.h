#pragma once

namespace Platform {

// Lets the calling thread yield to the rest of the system, as background work should: its nice value becomes 10
// (unless it is already lower in priority). It cannot be raised again without privileges, so call it only on a
// thread kept for such work. Never throws; a refusal leaves the priority as it was.
void lowerCurrentThreadPriority();

// Asks that the calling thread run ahead of ordinary work, as a thread that keeps time should (feeding the sound
// output, making the next picture): on a busy machine it is then woken promptly instead of waiting its turn behind
// every busy process. Its nice value becomes -11, what sound servers take for their own threads, unless it is
// already higher in priority. Only a privileged process (or one whose RLIMIT_NICE allows) is granted it; call it
// only on a thread kept for such work. Never throws; a refusal leaves the priority as it was.
void raiseCurrentThreadPriority();

// The nice value the process runs its ordinary work at: its main thread's, which is what it was started with.
int processBaseNice();

// The priority of a thread that keeps time only some of the time (a player's worker: while playing, not while it
// makes a paused picture or gets an item ready): raised as above while it keeps time, and back to the process's
// own base priority (`processBaseNice`, unless already lower) while it does other work, which should not take a
// core from the thread that draws. The priority is changed only when the state changes. For the one thread that
// calls it; never throws.
class TimeKeepingPriority {
public:
    void keepTime(bool keeps);

private:
    bool keeps_ = false;
};

} // namespace Platform
