#include "Platform/foundation/Pipeline.h"

#include <pthread.h>

#include <memory>

namespace Platform {

Pipeline::~Pipeline() {
    bool running = false;
    for (auto& thread : threads_) running = running || thread.joinable();
    if (running) fail(nullptr);
    for (auto& thread : threads_)
        if (thread.joinable()) thread.join();
}

void Pipeline::onFailure(std::function<void()> stop) {
    std::lock_guard lock(mutex_);
    stops_.push_back(std::move(stop));
}

void Pipeline::start(const std::string& name, std::function<void()> stage) {
    threads_.emplace_back([this, name = name.substr(0, 15), stage = std::move(stage)] {
        pthread_setname_np(pthread_self(), name.c_str());
        try {
            stage();
        } catch (...) {
            fail(std::current_exception());
        }
    });
}

void Pipeline::startWorkers(const std::string& name, int count, std::function<void(int)> worker,
                            std::function<void()> afterLast) {
    auto left = std::make_shared<std::atomic<int>>(count);
    for (int number = 0; number < count; ++number)
        start(name, [this, worker, afterLast, left, number] {
            worker(number);
            if (--*left == 0 && afterLast && !failed()) afterLast();
        });
}

void Pipeline::fail(std::exception_ptr error) {
    std::vector<std::function<void()>> stops;
    {
        std::lock_guard lock(mutex_);
        if (!error_) error_ = error;
        if (failed_.exchange(true)) return;
        stops = stops_;
    }
    for (auto& stop : stops) stop();
}

void Pipeline::finish() {
    for (auto& thread : threads_)
        if (thread.joinable()) thread.join();
    std::lock_guard lock(mutex_);
    if (error_) std::rethrow_exception(error_);
}

} // namespace Platform
