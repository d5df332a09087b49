#pragma once

// A queue between two threads of a pipeline that holds at most `capacity` items: a producer that gets ahead waits,
// so the memory held stays the same however long the stream. Closing ends the stream (the consumer drains what is
// left, then gets none); aborting drops everything and releases both sides at once, for a pipeline whose other
// stage failed.

#include "Platform/foundation/PipelineQueue.h"

#include <cstddef>
#include <deque>
#include <optional>

namespace Platform {

template <typename T>
class BoundedQueue : public PipelineQueue<std::deque<T>> {
public:
    explicit BoundedQueue(std::size_t capacity) : PipelineQueue<std::deque<T>>(capacity) {}

    // Waits for room; false (and the item dropped) once the queue was aborted.
    bool push(T item) {
        return this->pass([this](const auto& items) { return items.size() < this->capacity(); },
                          [&](auto& items) { items.push_back(std::move(item)); });
    }

    // Waits for an item; none once the queue is closed and empty, or aborted.
    std::optional<T> pop() {
        std::optional<T> item;
        this->pass([this](const auto& items) { return this->closed() || !items.empty(); },
                   [&](auto& items) {
                       if (items.empty()) return;
                       item = std::move(items.front());
                       items.pop_front();
                   });
        return item;
    }
};

} // namespace Platform
