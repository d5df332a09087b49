#pragma once

#include "CaptureEngine/Coordinator/RecordingCoordinator.h"
#include "Platform/foundation/Error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace App {

// The options of `pallimor record`.
struct RecordOptions {
    class ParseError : public Platform::ErrorOf<ParseError> {
    public:
        enum class Kind { missing, invalidValue, unknownFlag };
        static ParseError missing(const std::string& option);
        static ParseError invalidValue(const std::string& flag, const std::string& value);
        static ParseError unknownFlag(const std::string& argument);
        // An output whose extension is not ".mp4" (exactly, lower case).
        static ParseError outputNotMP4(const std::string& value);
        // An output whose name leaves no room for the take's files beside it: its base (the name before ".mp4")
        // holds more than `maximumBaseBytes`.
        static ParseError outputNameTooLong(const std::string& value, std::size_t maximumBaseBytes);
        // An output holding a NUL, which the system would take as the path's end.
        static ParseError outputHoldsNul(const std::string& value);
        Kind kind() const { return kind_; }

    private:
        ParseError(Kind kind, std::string message) : ErrorOf(std::move(message)), kind_(kind) {}
        Kind kind_;
    };

    double duration = 0;
    // What the take records: --output, --mic, --mic-device, --system-audio, --facecam, --no-telemetry, --display.
    CaptureEngine::CaptureOptions capture;
    std::optional<double> pauseAfter;
    std::optional<double> pauseDuration;

    // Parses the arguments after the mode word; throws ParseError.
    static RecordOptions parsing(const std::vector<std::string>& arguments);
    // The coordinator's request for this take.
    CaptureEngine::RecordingCoordinator::Request request() const;
    // "duration=10.0s output=/x.mp4 mic=ID system-audio facecam no-telemetry display=1"
    std::string description() const;

    static const char* usageText();

    // Longest accepted time option. The pause schedule counts nanoseconds in 64 bits (about 1.8e10 s); this keeps
    // every value, and sums of two, well inside that.
    static constexpr double maximumSeconds = 1.0e9;
};

// A Double as the whole text, the way the standard library converts it: no surrounding white space, C locale.
std::optional<double> parseWholeDouble(const std::string& text);
// An unsigned 32-bit decimal with an optional sign ("+5"; "-0" is 0), no white space, within range.
std::optional<uint32_t> parseUInt32(const std::string& text);

} // namespace App
