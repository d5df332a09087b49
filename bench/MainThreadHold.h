#pragma once

// How long the main thread went without turning its event loop (what a bus call or a key press would have waited at
// most): a timer that asks to run every millisecond on the thread that makes the meter records the longest stretch
// between its runs, from its making on.

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace Bench {

class HoldMeter {
public:
    HoldMeter() {
        ticks_.setInterval(1);
        QObject::connect(&ticks_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longestNs_ = std::max(longestNs_, now - lastNs_);
            lastNs_ = now;
        });
        clock_.start();
        ticks_.start();
    }
    HoldMeter(const HoldMeter&) = delete;
    HoldMeter& operator=(const HoldMeter&) = delete;

    double elapsedMs() const { return double(clock_.nsecsElapsed()) / 1e6; }
    // Counts the stretch still open too, so that a thread busy up to this call is not missed.
    double longestMs() const { return double(std::max(longestNs_, clock_.nsecsElapsed() - lastNs_)) / 1e6; }

private:
    QTimer ticks_;
    QElapsedTimer clock_;
    qint64 lastNs_ = 0;
    qint64 longestNs_ = 0;
};

// What a step costs: its milliseconds with the events it leaves, and the main thread's longest hold meanwhile.
struct Cost {
    double ms = 0;
    double longestStallMs = 0;
};

inline Cost timed(const std::function<void()>& step) {
    HoldMeter meter;
    step();
    QApplication::processEvents();
    return {meter.elapsedMs(), meter.longestMs()};
}

} // namespace Bench
