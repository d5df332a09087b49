#pragma once

// Where several workers of a pipeline stage hand their results to one consumer that takes them in order: items
// carry their position in the stream, come in any order and leave in stream order. A worker whose item lies
// `capacity` or more ahead of the next one waits, so the memory held stays bounded. Closing tells the consumer
// that no position after those pushed will come (every worker has pushed its last item); aborting drops
// everything and releases everyone.

#include "Platform/foundation/PipelineQueue.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

namespace Platform {

template <typename T>
class ReorderingQueue : public PipelineQueue<std::map<std::int64_t, T>> {
public:
    explicit ReorderingQueue(std::size_t capacity) : PipelineQueue<std::map<std::int64_t, T>>(capacity) {}

    // Waits until `position` is within reach of the consumer; false (and the item dropped) once aborted.
    bool push(std::int64_t position, T item) {
        return this->pass([&](const auto&) { return position < next_ + std::int64_t(this->capacity()); },
                          [&](auto& items) { items.emplace(position, std::move(item)); });
    }

    // The item at the next position; none once closed with nothing left there, or aborted.
    std::optional<T> pop() {
        std::optional<T> item;
        this->pass([this](const auto& items) { return items.count(next_) || (this->closed() && items.empty()); },
                   [&](auto& items) {
                       auto found = items.find(next_);
                       if (found == items.end()) return;
                       item = std::move(found->second);
                       items.erase(found);
                       ++next_;
                   });
        return item;
    }

private:
    std::int64_t next_ = 0; // guarded by the queue's lock: read and changed inside `pass` only
};

} // namespace Platform
