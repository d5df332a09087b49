#pragma once

// One stretch of steady playing that a Player hands its audio and video workers: the item played from a position at
// a rate, under a generation number that tells the run's callbacks and results apart from those of the runs before.

#include "Platform/foundation/MediaTime.h"
#include "Platform/media/player/PlayerItem.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace Platform {

struct PlayerRun {
    // The run `generation` could not render its item; called on the worker's thread, and must not block.
    using Failed = std::function<void(std::uint64_t generation, std::exception_ptr error)>;

    std::uint64_t generation = 0;
    std::shared_ptr<const PlayerItem> item;
    MediaTime from = MediaTime::zero();
    double rate = 1;
};

} // namespace Platform
