#pragma once

// Stages of a pipeline on threads of their own, joined by queues, that stand or fall together: the first stage to
// throw keeps its exception, and every stage is released at once (each queue the pipeline was told about is
// aborted), so nothing waits for a stage that is gone. Destroying a pipeline whose stages still run stops them the
// same way and waits for them, so a failure on the starting thread cannot leave a stage behind.
//
// Queues the stages use must outlive the pipeline: declare them before it.

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Platform {

class Pipeline {
public:
    Pipeline() = default;
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // `stop` runs once, on the thread that fails first; it must only release waiters (abort a queue, wake a
    // condition).
    void onFailure(std::function<void()> stop);
    // Runs `stage` on a thread named `name` (at most 15 characters show).
    void start(const std::string& name, std::function<void()> stage);
    // Runs `count` copies of `worker`, each given its number from 0; `afterLast` runs on the last of them to return
    // normally (to close the queue they feed), unless the pipeline failed.
    void startWorkers(const std::string& name, int count, std::function<void(int)> worker,
                      std::function<void()> afterLast);

    // Keeps the first failure (none for a pipeline abandoned without one) and stops every stage.
    void fail(std::exception_ptr error);
    bool failed() const { return failed_.load(); }

    // Waits for every stage, then throws the first failure.
    void finish();

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> stops_;
    std::vector<std::thread> threads_;
    std::exception_ptr error_;
    std::atomic<bool> failed_{false};
};

} // namespace Platform
