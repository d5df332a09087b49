#include "Platform/SerialQueue.h"

#include <pthread.h>

#include <stdexcept>

namespace Platform {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    thread_ = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        timers_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

void SerialQueue::async(std::function<void()> task) {
    {
        std::lock_guard guard(lock_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
}

void SerialQueue::runAndWait(const std::function<void()>& task) {
    if (isCurrent()) throw std::logic_error("a synchronous call on " + label_ + " from its own thread");
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    std::exception_ptr error;
    async([&] {
        try {
            task();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard guard(doneLock);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock waiting(doneLock);
    doneSignal.wait(waiting, [&] { return done; });
    if (error) std::rethrow_exception(error);
}

SerialQueue::TimerID SerialQueue::startTimer(std::chrono::nanoseconds period, std::function<void()> handler) {
    TimerID id;
    {
        std::lock_guard guard(lock_);
        id = nextTimer_++;
        timers_[id] = {Clock::now(), period, std::make_shared<std::function<void()>>(std::move(handler))};
    }
    wake_.notify_all();
    return id;
}

void SerialQueue::cancelTimer(TimerID timer) {
    std::lock_guard guard(lock_);
    timers_.erase(timer);
}

std::shared_ptr<std::function<void()>> SerialQueue::takeDueTimer(Clock::time_point now) {
    Timer* due = nullptr;
    for (auto& [id, timer] : timers_)
        if (timer.next <= now && (!due || timer.next < due->next)) due = &timer;
    if (!due) return nullptr;
    due->next += due->period;
    if (due->next <= now) {
        // Late by more than a period: skip the missed firings and keep the original phase.
        auto missed = (now - due->next) / due->period + 1;
        due->next += missed * due->period;
    }
    return due->handler;
}

void SerialQueue::run() {
    pthread_setname_np(pthread_self(), label_.substr(0, 15).c_str());
    std::unique_lock guard(lock_);
    while (true) {
        if (!tasks_.empty()) {
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            guard.unlock();
            task();
            guard.lock();
            continue;
        }
        if (stopping_) return;
        const auto now = Clock::now();
        if (auto handler = takeDueTimer(now)) {
            guard.unlock();
            (*handler)();
            guard.lock();
            continue;
        }
        if (timers_.empty()) {
            wake_.wait(guard);
        } else {
            auto earliest = timers_.begin()->second.next;
            for (const auto& [id, timer] : timers_) earliest = std::min(earliest, timer.next);
            wake_.wait_until(guard, earliest);
        }
    }
}

} // namespace Platform
