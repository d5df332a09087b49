#pragma once

// How long a transfer from the network may take: an idle time-out, a deadline for the whole exchange and a floor
// speed, so a server that trickles a byte every few seconds (never idle) cannot hold a transfer, and with it the
// work waiting on it, for ever. Small answers (a feed, a catalog) are bounded by the deadline; large files by the
// floor too, with a deadline generous enough for a slow line that makes steady progress.

#include "Platform/network/HttpClient.h"

#include <chrono>
#include <cstdint>

namespace Platform {

struct TransferLimits {
    std::chrono::milliseconds idleTimeout{60'000};
    std::chrono::milliseconds deadline{60'000};
    // 1 KB/s over a minute: slower than any line a person would use.
    int64_t minimumBytesPerSecond = 1'000;
    std::chrono::milliseconds slowWindow{60'000};

    // A small answer: a minute in all.
    static TransferLimits smallAnswer() { return {}; }
    // A file of up to some hundreds of megabytes: an hour in all, never below the floor.
    static TransferLimits largeFile() { return {std::chrono::milliseconds(60'000), std::chrono::hours(1), 1'000}; }

    void applyTo(HttpRequest& request) const {
        request.timeout = idleTimeout;
        request.deadline = deadline;
        request.minimumBytesPerSecond = minimumBytesPerSecond;
        request.slowWindow = slowWindow;
    }
};

} // namespace Platform
