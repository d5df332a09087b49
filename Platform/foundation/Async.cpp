#include "Platform/foundation/Async.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <vector>

namespace Platform {
namespace {

// Most of its jobs wait rather than compute, so it keeps a few threads even on a machine of one or two cores: two
// slow keyring reads must not hold up a file's.
constexpr int leastThreads = 6;

std::mutex keptMutex;
bool waitsAtTeardown = false; // guarded by keptMutex

std::vector<QThreadPool*>& keptPools() {
    static auto* const pools = new std::vector<QThreadPool*>;
    return *pools;
}

std::vector<QThreadPool*> keptPoolsNow() {
    std::lock_guard lock(keptMutex);
    return keptPools();
}

} // namespace

void keepUntilExit(QThreadPool* pool) {
    std::lock_guard lock(keptMutex);
    // A pool made before the application is waited for all the same, once a later one finds the application.
    if (!waitsAtTeardown && QCoreApplication::instance()) {
        qAddPostRoutine(waitForProcessWork);
        waitsAtTeardown = true;
    }
    keptPools().push_back(pool);
}

void waitForProcessWork() {
    // A job of one pool may hand work to another: wait until a whole pass finds every pool idle.
    for (;;) {
        const auto pools = keptPoolsNow();
        for (auto* pool : pools) pool->waitForDone();
        const bool idle =
            std::all_of(pools.begin(), pools.end(), [](auto* pool) { return pool->activeThreadCount() == 0; });
        if (idle) return;
    }
}

QThreadPool* blockingPool() {
    // Never destroyed: a job may still be ending after main returns when no application waited for it.
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("pallimor.blocking"));
        made->setMaxThreadCount(std::max(QThread::idealThreadCount(), leastThreads));
        keepUntilExit(made);
        return made;
    }();
    return pool;
}

} // namespace Platform
