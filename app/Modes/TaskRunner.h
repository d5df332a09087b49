#pragma once

// How a command-line mode waits for its asynchronous work: the one way, used by every mode.
//
// The work is a coroutine started on the main thread's event loop; the loop turns until the coroutine ends, serving
// whatever else comes meanwhile (windows, the clipboard, timers, capture callbacks, calls queued from other
// threads). The coroutine starts only once the loop runs, so work that never suspends still ends the loop. Its value
// is returned, or its exception rethrown, to the caller.
//
// Main thread only, with an application object; blocks its caller. A mode may call it from inside the
// application's own loop (a nested loop then turns).

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace App::TaskRunner {

namespace detail {

void requireMainThread();

template <typename Value>
struct Ending {
    std::conditional_t<std::is_void_v<Value>, bool, std::optional<Value>> value{};
    std::exception_ptr error;
};

template <typename Value>
QCoro::Task<void> settle(std::function<QCoro::Task<Value>()> start, Ending<Value>* ending, QEventLoop* loop) {
    try {
        auto task = start();
        if constexpr (std::is_void_v<Value>) {
            co_await std::move(task);
        } else {
            ending->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        ending->error = std::current_exception();
    }
    loop->quit();
}

} // namespace detail

template <typename Value>
Value runToEnd(std::function<QCoro::Task<Value>()> start) {
    detail::requireMainThread();
    detail::Ending<Value> ending;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] { detail::settle(std::move(start), &ending, &loop); });
    loop.exec();
    if (ending.error) std::rethrow_exception(ending.error);
    if constexpr (!std::is_void_v<Value>) return std::move(*ending.value);
}

} // namespace App::TaskRunner
