#pragma once

// Where several workers of a pipeline stage hand their results to one consumer that takes them in order: items
// carry their position in the stream, come in any order and leave in stream order. A worker whose item lies
// `capacity` or more ahead of the next one waits, so the memory held stays bounded. Closing tells the consumer
// that no position after those pushed will come; aborting drops everything and releases everyone.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace Platform {

template <typename T>
class ReorderingQueue {
public:
    explicit ReorderingQueue(std::size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

    // Waits until `position` is within reach of the consumer; false (and the item dropped) once aborted.
    bool push(std::int64_t position, T item) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return aborted_ || position < next_ + std::int64_t(capacity_); });
        if (aborted_) return false;
        items_.emplace(position, std::move(item));
        changed_.notify_all();
        return true;
    }

    // The item at the next position; none once closed with nothing left there, or aborted.
    std::optional<T> pop() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return aborted_ || items_.count(next_) || (closed_ && items_.empty()); });
        auto found = items_.find(next_);
        if (aborted_ || found == items_.end()) return std::nullopt;
        T item = std::move(found->second);
        items_.erase(found);
        ++next_;
        changed_.notify_all();
        return item;
    }

    // Every worker has pushed its last item.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

    void abort() {
        std::lock_guard lock(mutex_);
        aborted_ = true;
        items_.clear();
        changed_.notify_all();
    }

private:
    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::int64_t, T> items_;
    std::int64_t next_ = 0;
    bool closed_ = false;
    bool aborted_ = false;
};

} // namespace Platform
