#pragma once

// A list value whose copies share their elements until one of them changes.
//
// The undo history keeps a whole snapshot per step, and most edits touch one row of a snapshot: sharing the
// untouched rows keeps the history's memory proportional to what changed rather than to the timeline's size
// times the number of steps. Reading goes through the const vector; `edit()` gives a vector of this value's own
// (copying the elements first when another value still shares them); that reference is good only until the list
// is next copied. A value shared between threads must not be edited, only copied and read, as with any other value.

#include "Editor/Foundation/ValueHash.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace Editor {

template <typename T>
class SharedList {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    SharedList() = default;
    SharedList(std::vector<T> items) // NOLINT: a list converts from a vector implicitly, as it reads as one
        : items_(items.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(items))) {}
    SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

    const std::vector<T>& get() const { return items_ ? *items_ : emptyVector(); }
    operator const std::vector<T>&() const { return get(); } // NOLINT: passes where a vector is read

    const_iterator begin() const { return get().begin(); }
    const_iterator end() const { return get().end(); }
    std::size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    const T& operator[](std::size_t index) const { return get()[index]; }
    const T& front() const { return get().front(); }
    const T& back() const { return get().back(); }

    std::vector<T>& edit() {
        if (!items_)
            items_ = std::make_shared<std::vector<T>>();
        else if (items_.use_count() > 1)
            items_ = std::make_shared<std::vector<T>>(*items_);
        return *items_;
    }
    void push_back(T item) { edit().push_back(std::move(item)); }

    // Whether two values still share their elements (a cheap "certainly equal"); for tests and the history.
    bool sharesStorageWith(const SharedList& other) const { return items_ == other.items_; }

    bool operator==(const SharedList& other) const { return items_ == other.items_ || get() == other.get(); }
    bool operator==(const std::vector<T>& other) const { return get() == other; }

private:
    static const std::vector<T>& emptyVector() {
        static const std::vector<T> empty;
        return empty;
    }

    std::shared_ptr<std::vector<T>> items_;
};

template <typename T>
std::size_t hashValue(const SharedList<T>& list) {
    std::size_t seed = 0;
    hashAppend(seed, list.get());
    return seed;
}

} // namespace Editor
