#pragma once

// The exit statuses of the cloud commands (`pallimor login|logout|whoami|upload|resume|status`).

namespace App {

struct CloudExitStatus {
    static constexpr int success = 0;
    static constexpr int failure = 1;
    static constexpr int usageError = 64;
    static constexpr int signInNeeded = 65;
    static constexpr int queued = 75; // the upload waits in the queue for a later `resume` or the application
};

} // namespace App
