#pragma once

// A coroutine that has its result at once: how a test answers a question the code under test awaits.

#include <QCoroTask>

namespace TestSupport {

template <typename T>
QCoro::Task<T> ready(T value) {
    co_return value;
}

inline QCoro::Task<void> ready() { co_return; }

} // namespace TestSupport
