#include "app/Modes/RecordOptions.h"

#include "Platform/files/TakeCompanions.h"
#include "Platform/foundation/NameFromWords.h"
#include "Platform/foundation/TextFormat.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace App {
namespace {

locale_t cLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

double positiveSeconds(const std::string& flag, const std::string& value) {
    auto number = parseWholeDouble(value);
    if (!number || !(*number > 0) || *number > RecordOptions::maximumSeconds)
        throw RecordOptions::ParseError::invalidValue(flag, value);
    return *number;
}

const std::string& valueAfter(const std::vector<std::string>& arguments, size_t index) {
    if (index + 1 >= arguments.size()) throw RecordOptions::ParseError::missing(arguments[index] + " <value>");
    return arguments[index + 1];
}

// Against the current folder; a path that cannot be made absolute (the empty one) is kept as given, for the
// capture engine to refuse, rather than escaping the parser as a file-system exception.
std::filesystem::path absolutePath(const std::string& text) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(text, error);
    return error ? std::filesystem::path(text) : path;
}

// Refused before any take, rather than found at its end with a file of the take lost.
void requireTakeName(const std::string& value) {
    if (Platform::NameFromWords::holdsNul(value)) throw RecordOptions::ParseError::outputHoldsNul(value);
    const std::filesystem::path path(value);
    // Recovery finds a take by its "<base>.mp4" beside "<base>.recording"; any other name would either never be
    // found or share its name with the marker or a companion file.
    if (path.extension() != ".mp4") throw RecordOptions::ParseError::outputNotMP4(value);
    const std::size_t maximumBaseBytes =
        Platform::NameFromWords::maximumFileNameBytes - Platform::takeCompanions.longestSuffixBytes();
    if (path.stem().native().size() > maximumBaseBytes)
        throw RecordOptions::ParseError::outputNameTooLong(value, maximumBaseBytes);
}

} // namespace

RecordOptions::ParseError RecordOptions::ParseError::missing(const std::string& option) {
    return {Kind::missing, "missing required option " + option};
}

RecordOptions::ParseError RecordOptions::ParseError::invalidValue(const std::string& flag, const std::string& value) {
    return {Kind::invalidValue, "invalid value '" + value + "' for " + flag};
}

RecordOptions::ParseError RecordOptions::ParseError::outputNotMP4(const std::string& value) {
    return {Kind::invalidValue, "invalid value '" + value + "' for --output: the movie's name must end in .mp4"};
}

RecordOptions::ParseError RecordOptions::ParseError::outputNameTooLong(const std::string& value,
                                                                       std::size_t maximumBaseBytes) {
    return {Kind::invalidValue, "invalid value '" + value +
                                    "' for --output: the name leaves no room for the take's files beside it (at most " +
                                    std::to_string(maximumBaseBytes) + " bytes before .mp4)"};
}

RecordOptions::ParseError RecordOptions::ParseError::outputHoldsNul(const std::string& value) {
    return {Kind::invalidValue, "invalid value '" + Platform::NameFromWords::withoutControls(value) +
                                    "' for --output: a path cannot hold a NUL"};
}

RecordOptions::ParseError RecordOptions::ParseError::unknownFlag(const std::string& argument) {
    return {Kind::unknownFlag, "unknown option " + argument};
}

std::optional<double> parseWholeDouble(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    char* end = nullptr;
    double value = strtod_l(text.c_str(), &end, cLocale());
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

std::optional<uint32_t> parseUInt32(const std::string& text) {
    size_t at = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        at = 1;
    }
    if (at == text.size()) return std::nullopt;
    uint64_t value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return std::nullopt;
        value = value * 10 + uint64_t(text[at] - '0');
        if (value > UINT32_MAX) return std::nullopt;
    }
    if (negative && value != 0) return std::nullopt;
    return uint32_t(value);
}

RecordOptions RecordOptions::parsing(const std::vector<std::string>& arguments) {
    if (arguments.empty()) throw ParseError::missing("--duration");
    RecordOptions options;
    bool sawDuration = false, sawOutput = false;
    for (size_t i = 0; i < arguments.size();) {
        const std::string& argument = arguments[i];
        if (argument == "--duration") {
            options.duration = positiveSeconds(argument, valueAfter(arguments, i));
            sawDuration = true;
            i += 2;
        } else if (argument == "--output") {
            const std::string& value = valueAfter(arguments, i);
            requireTakeName(value);
            options.capture.outputURL = absolutePath(value);
            sawOutput = true;
            i += 2;
        } else if (argument == "--mic") {
            options.capture.mic = true;
            i += 1;
        } else if (argument == "--mic-device") {
            options.capture.micDeviceID = valueAfter(arguments, i);
            options.capture.mic = true;
            i += 2;
        } else if (argument == "--system-audio") {
            options.capture.systemAudio = true;
            i += 1;
        } else if (argument == "--facecam") {
            options.capture.facecam = true;
            i += 1;
        } else if (argument == "--no-telemetry") {
            options.capture.telemetry = false;
            i += 1;
        } else if (argument == "--pause-after") {
            options.pauseAfter = positiveSeconds(argument, valueAfter(arguments, i));
            i += 2;
        } else if (argument == "--pause-duration") {
            options.pauseDuration = positiveSeconds(argument, valueAfter(arguments, i));
            i += 2;
        } else if (argument == "--display") {
            const std::string& value = valueAfter(arguments, i);
            options.capture.displayID = parseUInt32(value);
            if (!options.capture.displayID) throw ParseError::invalidValue(argument, value);
            i += 2;
        } else {
            throw ParseError::unknownFlag(argument);
        }
    }
    if (!sawDuration) throw ParseError::missing("--duration");
    if (!sawOutput) throw ParseError::missing("--output");
    return options;
}

CaptureEngine::RecordingCoordinator::Request RecordOptions::request() const {
    CaptureEngine::RecordingCoordinator::Request request(capture.outputURL, duration, capture.displayID);
    static_cast<CaptureEngine::CaptureOptions&>(request) = capture;
    return request;
}

std::string RecordOptions::description() const {
    const CaptureEngine::CaptureOptions& c = capture;
    std::string text = "duration=" + Platform::doubleDescription(duration) + "s output=" + c.outputURL.string();
    if (c.mic) text += c.micDeviceID ? " mic=" + *c.micDeviceID : " mic";
    if (c.systemAudio) text += " system-audio";
    if (c.facecam) text += " facecam";
    if (!c.telemetry) text += " no-telemetry";
    if (c.displayID) text += " display=" + std::to_string(*c.displayID);
    return text;
}

const char* RecordOptions::usageText() {
    return "usage: pallimor record --duration <seconds> --output <path.mp4> [--mic] [--mic-device <uniqueID>] "
           "[--system-audio] [--facecam] [--no-telemetry] [--display <displayID>] "
           "[--pause-after <s> --pause-duration <s>]\n"
           "       pallimor recover --dir <directory>";
}

} // namespace App
