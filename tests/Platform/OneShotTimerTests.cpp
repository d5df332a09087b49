#include "Platform/foundation/OneShotTimer.h"

#include "Platform/foundation/HostClock.h"
#include "tests/support/BlockOn.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using Platform::OneShotTimer;

TEST(OneShotTimer, SecondsBecomeTruncatedNanosecondsWithinTheLongestSpan) {
    struct Case {
        double seconds;
        uint64_t expected;
    };
    const Case cases[] = {
        {0, 0},
        {-1, 0},
        {std::nan(""), 0},
        {1.5, 1'500'000'000},
        {2.9999999999, 2'999'999'999},
        {86'400, 86'400'000'000'000},
        {1e300, OneShotTimer::longestSpanNanoseconds},
        {std::numeric_limits<double>::infinity(), OneShotTimer::longestSpanNanoseconds},
    };
    for (const Case& c : cases) EXPECT_EQ(Platform::truncatedNanoseconds(c.seconds), c.expected) << c.seconds;
}

TEST(OneShotTimer, FiresOnceNotBeforeItsSpanAndNeverOnceStoppedOrGone) {
    int fired = 0;
    OneShotTimer timer;
    QObject::connect(&timer, &OneShotTimer::expired, [&fired] { ++fired; });
    auto startedAt = Platform::HostClock::now();
    timer.start(30'000'000);
    QDeadlineTimer deadline(2000);
    while (fired == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(fired, 1);
    EXPECT_GE((Platform::HostClock::now() - startedAt).seconds(), 0.030);

    timer.start(10'000'000);
    timer.stop();
    auto gone = std::make_unique<OneShotTimer>();
    QObject::connect(gone.get(), &OneShotTimer::expired, [&fired] { ++fired; });
    gone->start(0);
    gone.reset();
    QDeadlineTimer settle(100);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(fired, 1);
}

TEST(OneShotTimer, SpansBeyondQTimersRangeAreArmedInSteps) {
    // A 30-day span is past what QTimer takes in one go; the timer must be running, not fired at once or wrapped.
    int fired = 0;
    OneShotTimer timer;
    QObject::connect(&timer, &OneShotTimer::expired, [&fired] { ++fired; });
    timer.start(uint64_t(30) * 86'400 * 1'000'000'000);
    QDeadlineTimer settle(50);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(fired, 0);
}

TEST(OneShotTimer, SleepResumesTheCoroutine) {
    auto startedAt = Platform::HostClock::now();
    TestSupport::blockOn(Platform::sleepForNanoseconds(20'000'000));
    EXPECT_GE((Platform::HostClock::now() - startedAt).seconds(), 0.020);
}

} // namespace
