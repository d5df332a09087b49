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

// The pools kept for the whole process; made once and never destroyed, as they are.
struct KeptPools {
    std::mutex mutex;
    std::vector<QThreadPool*> pools; // guarded by mutex
    bool waitsAtTeardown = false;    // guarded by mutex
};

KeptPools& kept() {
    static auto* const made = new KeptPools;
    return *made;
}

} // namespace

void keepUntilExit(QThreadPool* pool) {
    auto& state = kept();
    std::lock_guard lock(state.mutex);
    // A pool made before the application is waited for all the same, once a later one finds the application.
    if (!state.waitsAtTeardown && QCoreApplication::instance()) {
        qAddPostRoutine(waitForProcessWork);
        state.waitsAtTeardown = true;
    }
    state.pools.push_back(pool);
}

void waitForProcessWork() {
    // A job of one pool may hand work to another: wait until a whole pass finds every pool idle.
    for (;;) {
        std::vector<QThreadPool*> pools;
        {
            std::lock_guard lock(kept().mutex);
            pools = kept().pools;
        }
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
