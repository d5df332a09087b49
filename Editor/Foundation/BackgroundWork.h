#pragma once

// Where the editor's media reading for its views runs: waveforms, sound levels and clip thumbnails. The views ask
// for many of these at once after every edit, so they run on threads of their own at lowered priority, where they
// neither hold up the shared pool's short jobs nor take the processor from playback.
//
// `run(job)` is awaited from the main thread; the job blocks on a pool thread and must not co_await. Its value or
// its exception comes back to the awaiting coroutine. Name the job before awaiting (see Platform/Async.h).

#include "Platform/Async.h"
#include "Platform/ThreadPriority.h"

#include <QThreadPool>

#include <type_traits>
#include <utility>

namespace Editor::BackgroundWork {

// The pool; it lives as long as the process, since a job may still be ending at exit.
QThreadPool* pool();

template <typename Job, typename Result = std::invoke_result_t<Job>>
QCoro::Task<Result> run(Job job) {
    // A pool thread serves only this kind of work, so lowering it once for good is right.
    auto lowered = [job = std::move(job)]() mutable {
        Platform::lowerCurrentThreadPriority();
        return job();
    };
    auto task = Platform::runInPool(pool(), std::move(lowered));
    co_return co_await std::move(task);
}

} // namespace Editor::BackgroundWork
