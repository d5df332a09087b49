#pragma once

// How a coroutine ended, as a value: its result or its exception. A coroutine may not co_await inside a catch
// block, so code that must act on a failure after awaiting (set a state, print a message) awaits `settled(task)`
// and looks at the outcome instead of wrapping each await in its own try block.

#include <QCoroTask>

#include <exception>
#include <optional>
#include <string>
#include <type_traits>

namespace Platform {

template <typename T>
struct Settled {
    std::optional<T> value;
    std::exception_ptr error;
};

template <>
struct Settled<void> {
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<Settled<T>> settled(QCoro::Task<T> task) {
    Settled<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            outcome.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// The text of an error: `what()` of a standard exception, else "unknown error".
inline std::string errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace Platform
