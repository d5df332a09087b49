#include "Platform/foundation/SerialQueue.h"

#include <QThreadPool>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace Platform {

using Clock = std::chrono::steady_clock;

struct SerialQueue::Timer::State {
    std::weak_ptr<SerialQueue::Core> core;
    std::function<void()> tick;
    Clock::duration interval{};
    Clock::time_point deadline; // guarded by the core's mutex
    std::atomic<bool> cancelled = false;
    std::atomic<int64_t> merged = 0;
};

struct SerialQueue::Core {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;            // guarded by mutex
    std::vector<std::shared_ptr<Timer::State>> timers; // guarded by mutex
    bool stopping = false;                             // guarded by mutex

    void enqueueDueTimers(Clock::time_point now) {
        for (const auto& timer : timers) {
            if (timer->deadline > now) continue;
            timer->deadline += timer->interval;
            if (timer->deadline <= now) {
                // Every deadline passed since the one being served falls into this one tick.
                timer->merged += (now - timer->deadline) / timer->interval + 1;
                timer->deadline = now + timer->interval;
            }
            // The tick looks at the flag when it runs, so a cancel on the queue also stops ticks already enqueued.
            jobs.push_back([timer] {
                if (!timer->cancelled) timer->tick();
            });
        }
    }

    Clock::time_point nextDeadline() const {
        auto deadline = Clock::time_point::max();
        for (const auto& timer : timers) deadline = std::min(deadline, timer->deadline);
        return deadline;
    }
};

int64_t SerialQueue::Timer::mergedTicks() const { return state_ ? state_->merged.load() : 0; }

SerialQueue::Timer& SerialQueue::Timer::operator=(Timer&& other) noexcept {
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

void SerialQueue::Timer::cancel() {
    if (!state_) return;
    state_->cancelled = true;
    if (auto core = state_->core.lock()) {
        std::lock_guard guard(core->mutex);
        std::erase(core->timers, state_);
        core->wake.notify_one();
    }
    state_.reset();
}

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), core_(std::make_shared<Core>()) {
    thread_ = std::thread([core = core_] { run(*core); });
    pthread_setname_np(thread_.native_handle(), label_.substr(0, 15).c_str());
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard guard(core_->mutex);
        core_->stopping = true;
        core_->timers.clear();
    }
    core_->wake.notify_one();
    if (!isCurrent()) {
        thread_.join();
        return;
    }
    // A thread cannot join itself; left detached it could still be running as the process exits.
    auto ending = std::make_shared<std::thread>(std::move(thread_));
    blockingPool()->start([ending] { ending->join(); });
}

void SerialQueue::release(std::shared_ptr<SerialQueue> queue, std::function<void()> last) {
    blockingPool()->start([queue = std::move(queue), last = std::move(last)]() mutable {
        queue->sync(std::move(last));
        queue.reset();
    });
}

void SerialQueue::async(std::function<void()> job) {
    {
        std::lock_guard guard(core_->mutex);
        core_->jobs.push_back(std::move(job));
    }
    core_->wake.notify_one();
}

SerialQueue::Timer SerialQueue::startTimer(std::chrono::nanoseconds firstDelay, std::chrono::nanoseconds interval,
                                           std::function<void()> tick) {
    auto state = std::make_shared<Timer::State>();
    state->core = core_;
    state->tick = std::move(tick);
    state->interval = std::max<Clock::duration>(interval, std::chrono::milliseconds(1));
    state->deadline = Clock::now() + firstDelay;
    {
        std::lock_guard guard(core_->mutex);
        if (!core_->stopping) core_->timers.push_back(state);
    }
    core_->wake.notify_one();
    return Timer(std::move(state));
}

void SerialQueue::run(Core& core) {
    std::unique_lock lock(core.mutex);
    for (;;) {
        if (!core.stopping) core.enqueueDueTimers(Clock::now());
        if (!core.jobs.empty()) {
            auto job = std::move(core.jobs.front());
            core.jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr; // whatever the job captured is released off the lock
            lock.lock();
            continue;
        }
        if (core.stopping) return;
        auto deadline = core.nextDeadline();
        if (deadline == Clock::time_point::max()) {
            core.wake.wait(lock);
        } else {
            core.wake.wait_until(lock, deadline);
        }
    }
}

} // namespace Platform
