#pragma once

#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <cstdint>

namespace Platform {

// Fires `expired` once, on the thread it lives on, after a span in nanoseconds. QTimer counts in int
// milliseconds (about 24.8 days), which a take's length limit or a pause schedule may exceed, so the span is
// kept as a deadline on the steady clock and the timer is armed again until the deadline has passed. Spans
// beyond about 146 years are cut to that. Destroying or stopping the timer cancels it.
class OneShotTimer : public QObject {
    Q_OBJECT

public:
    static constexpr uint64_t longestSpanNanoseconds = uint64_t(1) << 62;

    explicit OneShotTimer(QObject* parent = nullptr);

    // Starts again from now when already running.
    void start(uint64_t nanoseconds);
    void stop() { timer_.stop(); }
    bool isActive() const { return timer_.isActive(); }

signals:
    void expired();

private:
    void arm();
    void check();

    QTimer timer_;
    std::chrono::steady_clock::time_point deadline_;
};

// Suspends the calling coroutine for the span, as the timer above counts it.
QCoro::Task<void> sleepForNanoseconds(uint64_t nanoseconds);

// Seconds as whole nanoseconds, truncated: 0 for negative values and NaN, the longest span above for values too
// large to hold.
uint64_t truncatedNanoseconds(double seconds);

} // namespace Platform
