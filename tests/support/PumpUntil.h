#pragma once

// Waiting in a test: turning the event loop while the work finishes on it (coroutines, queued signals, timers), or
// polling while it finishes on threads of its own. Deadlines are generous (a busy machine runs many suites at once) and
// say only when to give up: no test reads the time a wait took as a measure.

#include <chrono>
#include <functional>

namespace TestSupport {

// Turns the event loop until `done` holds or `deadlineMs` passes; says which.
bool pumpUntil(const std::function<bool()>& done, int deadlineMs = 5000);

// Turns the event loop for `ms`, for what must not happen meanwhile.
void pumpFor(int ms);

// Polls `condition`, without turning the event loop, until it holds or `timeout` passes; returns its last answer.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5));

} // namespace TestSupport
