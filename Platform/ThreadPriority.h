#pragma once

// Long background work (transcription) yields the processor to playback and the interface. Under Linux's normal
// scheduler a thread's priority is its nice value, which Qt's thread priorities leave alone, so the worker lowers
// its own.

namespace Platform {

// Makes the calling thread's nice value 10 (lower priority than the rest of the process); nothing when the system
// refuses. Affects only this thread, for the rest of its life.
void lowerCurrentThreadPriority();

} // namespace Platform
