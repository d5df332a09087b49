#pragma once

// The end of a process that has begun to end: within a limit, or at once when asked.
//
// An application's teardown waits for the work still under way (see `waitForProcessWork`) before Qt frees what that
// work may still use. Work that cannot be stopped (a long parse, a keyring that does not answer) would hold such a
// teardown without limit: a process with no window left, deaf to the session's signals. `begin` starts a clock on a
// thread of its own; unless the process has ended before, it ends when the limit passes, or as soon as `endNow` is
// called, with the status set by `setStatus`: standard output is flushed and the process leaves by `_exit`, so no
// destructor runs that could free what the unfinished work still uses (Qt's global pool, a store's locks).
//
// From `begin` on, `hasBegun` is true: long work that can stop (a transfer) looks at it and stops.

#include <chrono>

namespace Platform::ProcessTeardown {

// Starts the clock. Any thread; only the first call counts.
void begin(std::chrono::milliseconds limit);
// The status the process ends with if the clock ends it; 0 until set. Any thread.
void setStatus(int status);
// Any thread.
bool hasBegun();
// Ends the process at once when the teardown has begun; nothing before. Safe in a signal handler.
void endNow();

} // namespace Platform::ProcessTeardown
