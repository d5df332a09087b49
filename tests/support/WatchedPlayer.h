#pragma once

// A player whose every handed-over picture, observed time and end is written down for a test to look at.

#include "Platform/media/player/Player.h"
#include "tests/support/PumpUntil.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

namespace TestSupport {

struct WatchedPlayer {
    // A picture the sink was handed, with the host-clock time (ns) it was handed over.
    struct Shown {
        Platform::MediaTime time;
        QImage image;
        std::int64_t hostNanoseconds = 0;
    };

    Platform::Player player;
    std::vector<Shown> shown;
    std::vector<Platform::MediaTime> observed;
    int ends = 0;

    explicit WatchedPlayer(std::shared_ptr<const Platform::PlayerItem> item,
                           Platform::MediaTime interval = Platform::MediaTime(1, 20));

    // How long a test waits for the player to get somewhere, for `pumpUntil`.
    static constexpr int deadlineMs = 10'000;
};

// The item that plays every track of a file as it is.
std::shared_ptr<Platform::PlayerItem> wholeFileItem(const std::filesystem::path& path);

} // namespace TestSupport
