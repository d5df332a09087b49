#pragma once

// What the queues between the threads of a pipeline share: their items under one lock, a capacity, waiting for room
// or for an item, closing (no more items will come) and aborting (everything dropped, every waiter released at once,
// for a pipeline whose other stage failed). Each queue says when it has room or an item, and how an item goes in and
// comes out.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>

namespace Platform {

template <typename Items>
class PipelineQueue {
public:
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

protected:
    explicit PipelineQueue(std::size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

    std::size_t capacity() const { return capacity_; }
    // Whether the queue was closed; read inside `pass` only.
    bool closed() const { return closed_; }

    // Waits until `ready(items)` holds, then runs `change(items)` and wakes every waiter; false, with nothing changed,
    // once the queue was aborted. Both run under the lock, as does all that reads or changes the queue's own order.
    template <typename Ready, typename Change>
    bool pass(Ready ready, Change change) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return aborted_ || ready(std::as_const(items_)); });
        if (aborted_) return false;
        change(items_);
        changed_.notify_all();
        return true;
    }

private:
    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Items items_;
    bool closed_ = false;
    bool aborted_ = false;
};

} // namespace Platform
