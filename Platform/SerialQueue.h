#pragma once

// A serial queue: one worker thread that runs posted jobs one after another, in the order they were posted.
// It stands in for the private serial queues on which capture callbacks arrive: each stream owns one, so its
// consumer sees buffers in order and never two at once.
//
// - `post(job)` never blocks; callable from any thread, the queue's own thread included. A posted job must not
//   throw: nobody is there to catch it.
// - `sync(job)` runs a job on the queue and waits for it, returning its value or rethrowing its exception. Called
//   on the queue's own thread it runs the job at once (waiting for itself would never end).
// - The destructor lets the jobs already posted run. From any other thread it waits for them; on the queue's
//   own thread (the last owner let go inside a job) the thread finishes them and ends by itself.

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>

namespace Platform {

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

    void post(std::function<void()> job);

    template <typename Job, typename Result = std::invoke_result_t<Job>>
    Result sync(Job job) {
        if (isCurrent()) return job();
        std::packaged_task<Result()> task(std::move(job));
        auto future = task.get_future();
        post([&task] { task(); });
        return future.get();
    }

private:
    struct State;
    std::string label_;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace Platform
