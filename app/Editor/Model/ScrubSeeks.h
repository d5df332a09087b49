#pragma once

// The seeks of a scrub: the pointer asks for a new time far more often than the player can show one, and a player
// asked again before it showed the last seek's picture throws that picture away, so a fast drag would show nothing
// until it stopped. So at most one seek is in flight: a time asked for meanwhile waits, only the newest waiting one
// is kept (the ones it replaces are dropped unseen), and it is sent as soon as the seek in flight shows its picture.
// A seek whose picture never comes (an item that failed) stops holding the others back after `stallMilliseconds`.
//
// Main thread only.

#include "Platform/foundation/MediaTime.h"

#include <QTimer>

#include <functional>
#include <optional>

namespace App {

class ScrubSeeks {
public:
    static constexpr int stallMilliseconds = 250;

    explicit ScrubSeeks(std::function<void(Platform::MediaTime time)> seek);

    // Seeks to `time` now when no seek is in flight, else keeps it as the one to send next.
    void request(Platform::MediaTime time);
    // The picture of the seek in flight was shown: sends the waiting time, if any.
    void pictureShown();
    // Forgets the waiting time: a seek of another kind was made and decides where the player stands.
    void cancel();

    bool isInFlight() const { return inFlight_; }
    std::optional<Platform::MediaTime> waiting() const { return waiting_; }

private:
    void send(Platform::MediaTime time);

    std::function<void(Platform::MediaTime)> seek_;
    bool inFlight_ = false;
    std::optional<Platform::MediaTime> waiting_;
    QTimer stall_;
};

} // namespace App
