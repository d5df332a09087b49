#include "Platform/foundation/Async.h"

#include "Platform/foundation/Error.h"
#include "Platform/foundation/WorkerPool.h"
#include "tests/support/BlockOn.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>

using Platform::runInPool;
using TestSupport::blockOn;

namespace {

class DeviceGone : public Platform::ErrorOf<DeviceGone> {
public:
    DeviceGone() : ErrorOf("the device went away") {}
};

struct Threads {
    QThread* job = nullptr;
    QThread* resumed = nullptr;
    int value = 0;
};

QCoro::Task<Threads> threadsOfAPoolJob() {
    Threads threads;
    auto job = [&threads] {
        threads.job = QThread::currentThread();
        return 42;
    };
    threads.value = co_await runInPool(std::move(job));
    threads.resumed = QThread::currentThread();
    co_return threads;
}

template <typename Exception>
QCoro::Task<int> failingPoolJob() {
    auto job = []() -> int { throw Exception(); };
    co_return co_await runInPool(std::move(job));
}

QCoro::Task<void> failingVoidPoolJob() {
    auto job = [] { throw std::invalid_argument("bad"); };
    co_await runInPool(std::move(job));
}

QCoro::Task<size_t> poolJobOwningText(std::string text) {
    auto job = [text] { return text.size(); };
    co_return co_await runInPool(std::move(job));
}

QCoro::Task<int> readyTask() { co_return 7; }

} // namespace

TEST(Async, PoolJobRunsOffTheMainThreadAndResumesOnIt) {
    Threads threads = blockOn(threadsOfAPoolJob());
    EXPECT_EQ(threads.value, 42);
    EXPECT_NE(threads.job, nullptr);
    EXPECT_NE(threads.job, QCoreApplication::instance()->thread());
    EXPECT_EQ(threads.resumed, QCoreApplication::instance()->thread());
    // Qt paints on its global pool and the main thread waits for it there: blocking work keeps out of it.
    EXPECT_FALSE(QThreadPool::globalInstance()->contains(threads.job));
    EXPECT_EQ(blockOn(poolJobOwningText(std::string(100, 'x'))), 100u);
}

TEST(Async, PoolJobRethrowsTheJobsOwnException) {
    EXPECT_THROW(blockOn(failingPoolJob<DeviceGone>()), DeviceGone);
    EXPECT_THROW(blockOn(failingPoolJob<std::bad_alloc>()), std::bad_alloc);
    EXPECT_THROW(blockOn(failingVoidPoolJob()), std::invalid_argument);
    try {
        blockOn(failingPoolJob<DeviceGone>());
    } catch (const Platform::Error& error) {
        EXPECT_STREQ(error.what(), "the device went away");
    }
}

TEST(Async, BlockOnReturnsATaskThatFinishedWithoutSuspending) { EXPECT_EQ(blockOn(readyTask()), 7); }

// A pool kept for the whole process comes from `forProcess`, which the teardown waits for: one made with `new` would be
// neither waited for nor ended.
template <typename Pool>
constexpr bool madeWithNew = requires {
    new Pool(1, Pool::Priority::normal);
};
static_assert(!madeWithNew<Platform::WorkerPool>);

// The application's teardown waits for the pools kept for the whole process, including work one hands to another
// that the pass had already found idle: Qt deletes its own pool next, which such work may still use.
TEST(Async, TheTeardownWaitsForWhatOneKeptPoolHandsToAnother) {
    auto* first = new QThreadPool; // kept for the process, as such pools are: never deleted
    auto* second = new QThreadPool;
    Platform::keepUntilExit(first);
    Platform::keepUntilExit(second);
    std::atomic<bool> done = false;
    second->start([first, &done] {
        QThread::msleep(50);
        first->start([&done] {
            QThread::msleep(50);
            done = true;
        });
    });
    Platform::waitForProcessWork();
    EXPECT_TRUE(done);
}
