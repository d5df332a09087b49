#pragma once

// Where the editor's media reading for its views runs: waveforms, sound levels and clip thumbnails. The views ask
// for many of these at once after every edit, so they run on a background pool of their own
// (Platform/foundation/WorkerPool), where they neither hold up the shared pool's short jobs nor take the processor from
// playback.
//
// `run(job)` is awaited from the main thread; the job blocks on a pool thread and must not co_await. Its value or
// its exception comes back to the awaiting coroutine. Name the job before awaiting (see Platform/foundation/Async.h).

#include "Platform/foundation/WorkerPool.h"

#include <type_traits>
#include <utility>

namespace Editor::BackgroundWork {

// The pool; it lives as long as the process, since a job may still be ending at exit.
Platform::WorkerPool& pool();

template <typename Job, typename Result = std::invoke_result_t<Job>>
QCoro::Task<Result> run(Job job) {
    auto task = pool().run(std::move(job));
    co_return co_await std::move(task);
}

} // namespace Editor::BackgroundWork
