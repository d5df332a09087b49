#pragma once

// Waiting for a coroutine from code that cannot await it: a test's body, a benchmark's loop, a helper program's
// `main`. Turns the calling thread's event loop until the task finishes, then returns its value or rethrows its
// exception. The program itself never waits so: a loop of its own would run timers, the bus and a quit inside its
// caller (the command-line modes have `App::TaskRunner`).
//
// A header alone, so the benchmarks and the helper programs use it without linking the test support.

#include "Platform/foundation/Async.h"

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <type_traits>
#include <utility>

namespace TestSupport {

namespace detail {
template <typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, Platform::detail::Outcome<T>* outcome, QEventLoop* loop) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            outcome->value->emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    loop->quit();
}
} // namespace detail

template <typename T>
T blockOn(QCoro::Task<T> task) {
    QEventLoop loop;
    Platform::detail::Outcome<T> outcome;
    auto settling = detail::settle(std::move(task), &outcome, &loop);
    if (!settling.isReady()) loop.exec();
    return Platform::detail::unwrap(std::move(outcome));
}

} // namespace TestSupport
