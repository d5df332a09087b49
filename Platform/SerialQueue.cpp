#include "Platform/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include <pthread.h>

namespace Platform {

// Shared with the worker thread, so the thread can outlive the queue object when it must end by itself.
struct SerialQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs; // guarded by mutex
    bool closing = false;                   // guarded by mutex

    static void run(std::shared_ptr<State> state) {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(state->mutex);
                state->wake.wait(lock, [&] { return state->closing || !state->jobs.empty(); });
                if (state->jobs.empty()) return;
                job = std::move(state->jobs.front());
                state->jobs.pop_front();
            }
            job();
        }
    }
};

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {
    thread_ = std::thread(&State::run, state_);
    // Thread names are cut to 15 bytes by the kernel; the start of the label is what tools show.
    pthread_setname_np(thread_.native_handle(), label_.substr(0, 15).c_str());
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->closing = true;
    }
    state_->wake.notify_one();
    if (isCurrent())
        thread_.detach();
    else
        thread_.join();
}

void SerialQueue::post(std::function<void()> job) {
    {
        std::lock_guard lock(state_->mutex);
        state_->jobs.push_back(std::move(job));
    }
    state_->wake.notify_one();
}

} // namespace Platform
