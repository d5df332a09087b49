#pragma once

// How the capture-proof modes wait for their proof: the proof runs on a thread of its own while the main thread's
// event loop turns until it ends (see TaskRunner), so whatever the proof hands to the main thread (windows, the
// recorder's objects, capture callbacks) runs while it waits.

#include <functional>
#include <string>

namespace App::SemaphorePump {

// The status when the proof ends without giving one: it threw.
inline constexpr int failedStatus = 70;

// Runs `proof` on a new thread and returns its status. A proof that throws has its error printed on standard error
// as "<word>: <error>" and gives `failedStatus`. Main thread only (a QCoreApplication must exist); blocks its
// caller, not the event loop, until the proof is over.
int run(const std::string& word, std::function<int()> proof);

} // namespace App::SemaphorePump
