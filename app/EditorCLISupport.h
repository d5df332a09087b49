#pragma once

// The app-loop pump of the developer modes that await editor work: the work runs as a task on the main thread's
// event loop, which keeps serving events and timers until the task has produced its value.

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

namespace App::EditorCLISupport {

namespace detail {
template <typename Value>
QCoro::Task<void> storeAndStop(QCoro::Task<Value> task, std::optional<Value>* box, std::exception_ptr* error,
                               QEventLoop* loop) {
    try {
        box->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    loop->quit();
}
} // namespace detail

// Runs the task `work()` makes on the main thread's event loop and returns its value once it has one; the loop
// turns, for as long as the work takes, until then. The task starts only after the loop has started, so work that
// never suspends still ends the loop. Main thread only (a QCoreApplication must exist); blocks its caller. `work`
// reports its failures in its value; should its task throw all the same, the pump rethrows rather than hang.
template <typename Value>
Value runOnAppLoop(std::function<QCoro::Task<Value>()> work) {
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        throw std::logic_error("the app-loop pump runs on the main thread of an application");
    std::optional<Value> box;
    std::exception_ptr error;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] { detail::storeAndStop(work(), &box, &error, &loop); });
    loop.exec();
    if (error) std::rethrow_exception(error);
    return std::move(*box);
}

} // namespace App::EditorCLISupport
