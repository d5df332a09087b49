#pragma once

// A serial queue: one worker thread of its own that runs jobs one at a time, in the order they were submitted,
// plus repeating timers that fire on the same thread. Every capture stream (screen video, system audio, facecam,
// microphone, telemetry, ...) owns one, and everything that belongs to the stream is touched only on it, so the
// stream's state needs no lock.
//
// Thread rules:
//  - `async`, `sync`, `startTimer` and `isCurrent` may be called from any thread.
//  - `sync` blocks the caller until the job has run; called on the queue itself it runs the job at once instead
//    of waiting for itself.
//  - A job must not throw through `async` or a timer (the process would end); `sync` and `runOn` carry the job's
//    exception back to the caller.
//  - The destructor runs the jobs already submitted, stops the timers and joins the thread. It must not be called
//    on the queue's own thread (owners hold the queue by `shared_ptr` and drop it elsewhere, or through `release`);
//    if it is, it returns at once and the thread is joined on the blocking pool.
//  - An owner that must not wait for its queue's last work (closing a stream waits for the sound server) hands it
//    to `release`: the blocking pool does it, and the process's teardown waits for that pool
//    (`waitForProcessWork`), so the work is never cut off by the process's exit nor left running after it.

#include "Platform/foundation/Async.h"

#include <QPromise>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>

namespace Platform {

class SerialQueue {
public:
    // `label` names the thread (the system shows its first 15 characters).
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Runs `last` on the queue after the jobs already submitted, then lets the queue go, both from a job of the
    // blocking pool: the queue's thread is joined there. Returns at once. `last` must not own the queue.
    static void release(std::shared_ptr<SerialQueue> queue, std::function<void()> last);

    const std::string& label() const { return label_; }
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

    void async(std::function<void()> job);

    template <typename Job>
    std::invoke_result_t<Job&> sync(Job job) {
        using Result = std::invoke_result_t<Job&>;
        if (isCurrent()) return job();
        std::packaged_task<Result()> task(std::move(job));
        auto future = task.get_future();
        auto shared = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        async([shared] { (*shared)(); });
        return future.get();
    }

    // A repeating timer on this queue. Destroying or cancelling the handle stops it: once `cancel()` has returned
    // on the queue itself no tick runs any more; from another thread a tick that already started may finish.
    // Ticks that fall due while the queue is busy are merged into one; `mergedTicks` counts the ticks that never ran
    // for that reason.
    class Timer {
    public:
        Timer() = default;
        Timer(Timer&&) noexcept = default;
        Timer& operator=(Timer&& other) noexcept;
        ~Timer() { cancel(); }
        void cancel();
        explicit operator bool() const { return state_ != nullptr; }
        int64_t mergedTicks() const; // any thread

    private:
        friend class SerialQueue;
        struct State;
        explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };

    Timer startTimer(std::chrono::nanoseconds firstDelay, std::chrono::nanoseconds interval,
                     std::function<void()> tick);

private:
    struct Core; // what the thread and the timer handles share; outlives the queue while a handle holds it
    static void run(Core& core);

    std::string label_;
    std::shared_ptr<Core> core_;
    std::thread thread_;
};

// Runs `job` on `queue` and resumes the awaiting coroutine on its own thread (which needs a running event loop)
// with the job's result, or rethrows the job's own exception. The job must not co_await.
template <typename Job, typename Result = std::invoke_result_t<Job&>>
QCoro::Task<Result> runOn(std::shared_ptr<SerialQueue> queue, Job job) {
    auto promise = std::make_shared<QPromise<detail::Outcome<Result>>>();
    QFuture<detail::Outcome<Result>> future = promise->future();
    promise->start();
    queue->async([promise, job = std::move(job)]() mutable {
        promise->addResult(detail::capture<Result>(job));
        promise->finish();
    });
    // Awaited in its own statement: g++ 12 destroys temporaries around a co_await inside an argument list twice.
    auto outcome = co_await future;
    co_return detail::unwrap(std::move(outcome));
}

} // namespace Platform
