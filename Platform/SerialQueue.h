#pragma once

// A serial work queue on its own thread, with repeating timers: the home of one capture stream's state.
//
// Tasks and timer firings run one at a time, in order, on the queue's thread; whatever state only they touch
// needs no lock. Timers are scheduled on the host clock (CLOCK_MONOTONIC) at fixed multiples of their period from
// their start, so they do not drift; a firing that comes too late is not repeated to catch up.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

namespace Platform {

class SerialQueue {
public:
    using TimerID = uint64_t;

    // Starts the thread, named after the label (cut to the system's 15 characters).
    explicit SerialQueue(std::string label);
    // Cancels the timers, runs the tasks already queued, and joins the thread. Must not run on the queue.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    // True on the queue's own thread.
    bool isCurrent() const;

    // Queues a task and returns at once. Safe from any thread. A task must not throw.
    void async(std::function<void()> task);

    // Runs a task on the queue and waits for it; returns its value or rethrows its exception. Throws
    // std::logic_error when called on the queue itself, which would wait forever.
    template <typename Task>
    auto sync(Task task) -> std::invoke_result_t<Task> {
        using Result = std::invoke_result_t<Task>;
        if constexpr (std::is_void_v<Result>) {
            runAndWait([&] { task(); });
        } else {
            std::optional<Result> result;
            runAndWait([&] { result.emplace(task()); });
            return std::move(*result);
        }
    }

    // Fires `handler` on the queue now and then every `period`, until cancelled. Safe from any thread.
    TimerID startTimer(std::chrono::nanoseconds period, std::function<void()> handler);
    // Once this returns, only a firing already under way may still run (an empty `sync` afterwards waits for
    // it). Cancelling an unknown or cancelled timer does nothing.
    void cancelTimer(TimerID timer);

private:
    using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC on Linux
    struct Timer {
        Clock::time_point next;
        std::chrono::nanoseconds period;
        std::shared_ptr<std::function<void()>> handler;
    };

    void runAndWait(const std::function<void()>& task);
    void run();
    // With the lock held: the handler of the earliest due timer (advancing it), or null.
    std::shared_ptr<std::function<void()>> takeDueTimer(Clock::time_point now);

    std::string label_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_; // guarded by lock_
    std::map<TimerID, Timer> timers_;         // guarded by lock_
    TimerID nextTimer_ = 1;                   // guarded by lock_
    bool stopping_ = false;                   // guarded by lock_
    std::thread thread_;
};

} // namespace Platform
