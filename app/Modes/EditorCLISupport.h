#pragma once

// The developer modes that await editor work run it through the modes' one task runner.

#include "app/Modes/TaskRunner.h"

#include <functional>

namespace App::EditorCLISupport {

// Runs the task `work()` makes on the main thread's event loop and returns its value once it has one (see
// TaskRunner). `work` reports its failures in its value; should its task throw all the same, this rethrows.
template <typename Value>
Value runOnAppLoop(std::function<QCoro::Task<Value>()> work) {
    return TaskRunner::runToEnd<Value>(std::move(work));
}

} // namespace App::EditorCLISupport
