#include "Platform/foundation/Async.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace Platform {
namespace {

// Most of its jobs wait rather than compute, so it keeps a few threads even on a machine of one or two cores: two
// slow keyring reads must not hold up a file's.
constexpr int leastThreads = 6;

void waitForBlockingWork() { blockingPool()->waitForDone(); }

} // namespace

QThreadPool* blockingPool() {
    // Never destroyed: a job may still be ending after main returns when no application waited for it.
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("pallimor.blocking"));
        made->setMaxThreadCount(std::max(QThread::idealThreadCount(), leastThreads));
        if (QCoreApplication::instance()) qAddPostRoutine(waitForBlockingWork);
        return made;
    }();
    return pool;
}

} // namespace Platform
