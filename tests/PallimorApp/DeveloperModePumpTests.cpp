#include "Platform/foundation/OneShotTimer.h"
#include "app/Modes/EditorCLISupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace EditorCLISupport = App::EditorCLISupport;

namespace {

QCoro::Task<int> immediately(int value) { co_return value; }

// Suspends until a timer fires, counting the loop's other timer ticks meanwhile.
QCoro::Task<int> afterTicks(int* ticks) {
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [ticks] { ++*ticks; });
    ticker.start(5);
    auto waiting = Platform::sleepForNanoseconds(100'000'000);
    co_await std::move(waiting);
    co_return *ticks;
}

QCoro::Task<int> failing() {
    auto waiting = Platform::sleepForNanoseconds(1'000'000);
    co_await std::move(waiting);
    throw std::runtime_error("broken");
}

TEST(EditorCLISupport, WorkThatNeverSuspendsStillEndsTheLoop) {
    std::function<QCoro::Task<int>()> work = [] { return immediately(7); };
    EXPECT_EQ(EditorCLISupport::runOnAppLoop(work), 7);
}

TEST(EditorCLISupport, LoopKeepsServingTimersWhileWorkWaits) {
    int ticks = 0;
    std::function<QCoro::Task<int>()> work = [&ticks] { return afterTicks(&ticks); };
    EXPECT_GT(EditorCLISupport::runOnAppLoop(work), 3);
}

TEST(EditorCLISupport, ThrowingWorkIsRethrownRatherThanHanging) {
    std::function<QCoro::Task<int>()> work = [] { return failing(); };
    EXPECT_THROW(EditorCLISupport::runOnAppLoop(work), std::runtime_error);
}

} // namespace
