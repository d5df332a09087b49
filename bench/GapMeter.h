#pragma once

// How promptly the main thread answers: a precise timer ticking every 10 ms on the thread that makes the meter
// records the longest gap between its ticks, from its making on. A gap well over the interval is a time the thread
// was busy and every window of the application waited.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace Bench {

class GapMeter {
public:
    GapMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longestMs_ = std::max(longestMs_, double(clock_.nsecsElapsed()) / 1e6);
            clock_.restart();
        });
        clock_.start();
        timer_.start();
    }
    GapMeter(const GapMeter&) = delete;
    GapMeter& operator=(const GapMeter&) = delete;

    // Counts the gap still open too, so that a thread busy up to this call is not missed.
    double longestMs() const { return std::max(longestMs_, double(clock_.nsecsElapsed()) / 1e6); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double longestMs_ = 0;
};

} // namespace Bench
