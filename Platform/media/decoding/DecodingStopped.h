#pragma once

// Thrown out of a decoding that was asked to stop (through its std::stop_token) before it reached the frame it was
// walking to: whoever asked wants no picture any more, so nothing of it is composed or shown. Not an error, and
// on purpose not a std::exception, so that no handler of errors on the way takes it for one.

namespace Platform {

struct DecodingStopped {};

} // namespace Platform
