#pragma once

#include "Platform/foundation/Error.h"

#include <cerrno>

namespace Platform {

// A camera that cannot be opened, configured or streamed from, with the system's own reason in the text.
class CameraError : public ErrorOf<CameraError> {
public:
    explicit CameraError(std::string message, int errorNumber = 0)
        : ErrorOf(std::move(message)), errorNumber_(errorNumber) {}

    int errorNumber() const { return errorNumber_; }
    // The device went away under us (unplugged, or its driver gave up on it).
    bool deviceLost() const { return errorNumber_ == ENODEV || errorNumber_ == EIO || errorNumber_ == ENXIO; }

private:
    int errorNumber_;
};

} // namespace Platform

namespace Platform {

// The camera opened but offers no picture format we can read, or refused the one we asked for.
class CameraFormatError : public ErrorOf<CameraFormatError, CameraError> {
public:
    using ErrorOf::ErrorOf;
};

} // namespace Platform
