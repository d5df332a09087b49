#pragma once

#include <QException>

#include <string>

namespace Platform {

// Base of every error the system throws. It is a QException so that an error thrown inside a pool job arrives
// in the awaiting coroutine as itself rather than as QUnhandledException. `what()` is the text the user reads.
class Error : public QException {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }

    void raise() const override { throw *this; }
    Error* clone() const override { return new Error(*this); }

private:
    std::string message_;
};

// Derived errors inherit `raise`/`clone` that keep their own type across threads:
//   class MicError : public Platform::ErrorOf<MicError> { ... };
template <typename Derived, typename Base = Error>
class ErrorOf : public Base {
public:
    using Base::Base;

    void raise() const override { throw static_cast<const Derived&>(*this); }
    Error* clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
};

} // namespace Platform
