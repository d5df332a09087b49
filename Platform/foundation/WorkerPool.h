#pragma once

// A long-lived pool of threads kept for one kind of work (reading media for the editor's views, transcribing,
// cleaning a voice), so that work neither holds up the shared pool's short jobs nor, at background priority,
// takes the processor from playback, capture or the main thread.
//
// The priority is real: a background pool's threads run at nice 10 (see ThreadPriority), set on each thread by the
// first job it runs. Qt's own thread priorities do nothing for ordinary Linux threads. Since a lowered thread cannot
// be raised again without privileges, its threads serve this pool only.
//
// `run` is awaited from a thread with an event loop; the job blocks on one of the pool's threads and must not
// co_await. Its value or its exception comes back to the awaiting coroutine. Name the job before awaiting (see
// Platform/foundation/Async.h). A pool kept for the whole process comes from `forProcess`: never destroyed, and waited
// for by the application's teardown before Qt frees what its jobs may use (see `keepUntilExit`). Any other pool is a
// value its owner holds (a member, a local), whose destructor waits for the jobs that run; a pool made with `new` and
// never deleted would be neither waited for nor ended, so `new` is refused.

#include "Platform/foundation/Async.h"

#include <QThreadPool>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace Platform {

class WorkerPool {
public:
    enum class Priority { normal, background };

    WorkerPool(int maxThreads, Priority priority);
    ~WorkerPool();
    // A pool for the whole process, made on each call: keep the reference.
    static WorkerPool& forProcess(int maxThreads, Priority priority);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;

    template <typename Job, typename Result = std::invoke_result_t<Job>>
    QCoro::Task<Result> run(Job job) {
        auto prioritised = [priority = priority_, job = std::move(job)]() mutable {
            takePriority(priority);
            return job();
        };
        auto task = runInPool(&threads_, std::move(prioritised));
        co_return co_await std::move(task);
    }

    int maxThreads() const { return threads_.maxThreadCount(); }
    // Blocks until every job queued or running has ended; the destructor does it too.
    void waitForDone() { threads_.waitForDone(); }

private:
    // Gives the calling pool thread `priority`; cheap once it has it.
    static void takePriority(Priority priority);

    Priority priority_;
    QThreadPool threads_;
};

} // namespace Platform
