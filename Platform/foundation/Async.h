#pragma once

// Bridges between coroutines on the Qt event loop and blocking work.
//
// `runInPool(job)`: runs a blocking job on the process's pool for blocking work (`blockingPool()`) and resumes the
// awaiting coroutine on its own thread with the job's result, or rethrows the job's own exception (never
// QUnhandledException). The job must not co_await: pool threads have no event loop. Name the job before awaiting it
// (`auto job = [path] {...}; co_await runInPool(std::move(job));`): g++ 12 destroys a temporary that sits inside a
// co_await expression twice, so a lambda written in place that owns anything (a string, a path) is freed twice.

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace Platform {

namespace detail {
template <typename T>
struct Outcome {
    std::shared_ptr<std::optional<T>> value = std::make_shared<std::optional<T>>();
    std::exception_ptr error;
};
template <>
struct Outcome<void> {
    std::exception_ptr error;
};

// Runs a job, keeping its value or its exception for another thread.
template <typename Result, typename Job>
Outcome<Result> capture(Job& job) {
    Outcome<Result> outcome;
    try {
        if constexpr (std::is_void_v<Result>) {
            job();
        } else {
            outcome.value->emplace(job());
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

// The kept value, or the kept exception rethrown.
template <typename Result>
Result unwrap(Outcome<Result> outcome) {
    if (outcome.error) std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<Result>) return std::move(**outcome.value);
}
} // namespace detail

// The pool that blocking work (a keyring, a file, the bus, a device) waits on. Not Qt's global pool: Qt draws large
// fills and converts images on that one and the main thread waits for them, so a keyring that takes seconds to answer
// on a two-core machine (a global pool of two threads) would stop every window's painting as long. Made on first use;
// the application's teardown waits for its jobs, as it does for the global pool's.
QThreadPool* blockingPool();

// Pools made once for the whole process, never destroyed, are waited for by the application's teardown before Qt
// deletes its own global pool: Qt's image code hands work to that pool from any thread, so a job still scaling a
// picture when the application ends would start threads on a pool already freed. `blockingPool` is kept so itself.
void keepUntilExit(QThreadPool* pool);
// Waits until every kept pool is idle. The teardown calls it; so may a `main` that ends without an application.
void waitForProcessWork();

template <typename Job, typename Result = std::invoke_result_t<Job>>
QCoro::Task<Result> runInPool(Job job) {
    auto future =
        QtConcurrent::run(blockingPool(), [job = std::move(job)]() mutable { return detail::capture<Result>(job); });
    // Awaited in its own statement: g++ 12 destroys temporaries around a co_await inside an argument list twice.
    auto outcome = co_await future;
    co_return detail::unwrap(std::move(outcome));
}

// The same on a pool of the caller's, such as one of low-priority threads for long background work.
template <typename Job, typename Result = std::invoke_result_t<Job>>
QCoro::Task<Result> runInPool(QThreadPool* pool, Job job) {
    auto future = QtConcurrent::run(pool, [job = std::move(job)]() mutable { return detail::capture<Result>(job); });
    auto outcome = co_await future;
    co_return detail::unwrap(std::move(outcome));
}

} // namespace Platform
