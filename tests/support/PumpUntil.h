#pragma once

// Turning the event loop while a test waits for work that finishes on it: coroutines, queued signals, timers.
// Deadlines are generous (a busy machine runs many suites at once) and say only when to give up: no test reads the
// time a wait took as a measure.

#include <functional>

namespace TestSupport {

// Turns the event loop until `done` holds or `deadlineMs` passes; says which.
bool pumpUntil(const std::function<bool()>& done, int deadlineMs = 5000);

// Turns the event loop for `ms`, for what must not happen meanwhile.
void pumpFor(int ms);

} // namespace TestSupport
