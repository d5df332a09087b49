#pragma once

#include "Platform/foundation/Error.h"

namespace Platform {

// A failure of the sound server or of one of its streams. `what()` is the step that failed and the server's own
// message ("could not open the recording stream: No such entity").
class AudioError : public ErrorOf<AudioError> {
public:
    enum class Kind {
        serverUnavailable, // no sound server, or the connection to it broke
        streamRefused,     // the server would not make a stream in the asked format
        deviceUnavailable, // the stream could not be connected to the device
        startFailed,       // the connected stream would not start
        processingFailed,  // voice processing could not be set up
        processingStopped, // voice processing refused a chunk it was given
    };

    AudioError(Kind kind, std::string message, int status = 0)
        : ErrorOf(std::move(message)), kind_(kind), status_(status) {}
    Kind kind() const { return kind_; }
    // The library's own status code where it gave one, 0 otherwise.
    int status() const { return status_; }

private:
    Kind kind_;
    int status_;
};

} // namespace Platform
