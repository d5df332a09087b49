#pragma once

// QSignalSpy::wait waits for the *next* emission, so a signal sent before the wait starts is missed: on a busy
// machine a pool job can finish before its coroutine suspends, and the coroutine then emits inside the very call
// that started it. Waiting for the spy's count sees both.

#include <QSignalSpy>
#include <QTest>

namespace TestSupport {

inline bool reachesCount(const QSignalSpy& spy, qsizetype count, int timeoutMs) {
    return QTest::qWaitFor([&] { return spy.count() >= count; }, timeoutMs);
}

} // namespace TestSupport
