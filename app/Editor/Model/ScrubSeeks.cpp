#include "app/Editor/Model/ScrubSeeks.h"

#include <utility>

namespace App {

ScrubSeeks::ScrubSeeks(std::function<void(Platform::MediaTime)> seek) : seek_(std::move(seek)) {
    stall_.setSingleShot(true);
    stall_.setInterval(stallMilliseconds);
    QObject::connect(&stall_, &QTimer::timeout, [this] { pictureShown(); });
}

void ScrubSeeks::request(Platform::MediaTime time) {
    if (!time.isNumeric()) return;
    if (inFlight_) {
        waiting_ = time;
        return;
    }
    send(time);
}

void ScrubSeeks::pictureShown() {
    inFlight_ = false;
    stall_.stop();
    if (auto next = std::exchange(waiting_, std::nullopt)) send(*next);
}

void ScrubSeeks::cancel() { waiting_.reset(); }

void ScrubSeeks::send(Platform::MediaTime time) {
    inFlight_ = true;
    stall_.start();
    seek_(time);
}

} // namespace App
