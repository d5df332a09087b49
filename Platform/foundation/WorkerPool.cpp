#include "Platform/foundation/WorkerPool.h"

#include "Platform/foundation/ThreadPriority.h"

namespace Platform {

WorkerPool::WorkerPool(int maxThreads, Priority priority) : priority_(priority) {
    threads_.setMaxThreadCount(maxThreads < 1 ? 1 : maxThreads);
}

WorkerPool::~WorkerPool() { threads_.waitForDone(); }

WorkerPool& WorkerPool::forProcess(int maxThreads, Priority priority) {
    // The one place a pool is made to be kept: the global allocation the class refuses to everyone else.
    auto* pool = ::new WorkerPool(maxThreads, priority);
    keepUntilExit(&pool->threads_);
    return *pool;
}

void WorkerPool::takePriority(Priority priority) {
    // A pool thread may expire when idle and a new one take its place: each lowers itself on its first job.
    thread_local bool lowered = false;
    if (priority != Priority::background || lowered) return;
    lowerCurrentThreadPriority();
    lowered = true;
}

} // namespace Platform
