#include "Platform/foundation/OneShotTimer.h"

#include <QCoroSignal>

#include <algorithm>
#include <climits>

namespace Platform {

OneShotTimer::OneShotTimer(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &OneShotTimer::check);
}

void OneShotTimer::start(uint64_t nanoseconds) {
    auto span = std::chrono::nanoseconds(int64_t(std::min(nanoseconds, longestSpanNanoseconds)));
    deadline_ = std::chrono::steady_clock::now() + span;
    arm();
}

void OneShotTimer::arm() {
    auto remaining = deadline_ - std::chrono::steady_clock::now();
    // Rounded up: a timer that fires a fraction of a millisecond early would only be armed once more.
    auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(std::max(remaining, remaining.zero())).count();
    timer_.start(int(std::min<int64_t>(milliseconds, INT_MAX)));
}

void OneShotTimer::check() {
    if (std::chrono::steady_clock::now() < deadline_) {
        arm();
        return;
    }
    emit expired();
}

QCoro::Task<void> sleepForNanoseconds(uint64_t nanoseconds) {
    OneShotTimer timer;
    timer.start(nanoseconds);
    co_await qCoro(&timer, &OneShotTimer::expired);
}

uint64_t truncatedNanoseconds(double seconds) {
    if (!(seconds > 0)) return 0;
    double nanoseconds = seconds * 1e9;
    if (nanoseconds >= double(OneShotTimer::longestSpanNanoseconds)) return OneShotTimer::longestSpanNanoseconds;
    return uint64_t(nanoseconds);
}

} // namespace Platform
