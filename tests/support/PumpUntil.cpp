#include "tests/support/PumpUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <thread>

namespace TestSupport {

namespace {

// Waits in the event loop as the application does, rather than spinning: on a machine running many tests at once a
// spinning waiter takes a core from the code it waits for. The timer bounds each wait, so a condition set by
// another thread without an event is still seen within a tick.
void waitForEvents(QTimer& tick) {
    if (!tick.isActive()) tick.start(10);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace

bool pumpUntil(const std::function<bool()>& done, int deadlineMs) {
    QDeadlineTimer deadline(deadlineMs);
    QTimer tick;
    while (!done()) {
        if (deadline.hasExpired()) return false;
        waitForEvents(tick);
    }
    return true;
}

void pumpFor(int ms) {
    QDeadlineTimer deadline(ms);
    QTimer tick;
    while (!deadline.hasExpired()) waitForEvents(tick);
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace TestSupport
