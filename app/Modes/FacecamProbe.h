#pragma once

// How the two facecam proofs judge a take's facecam movie: the `ffprobe` tool measures whether the file holds a
// video stream and how long it is, and the length rule says whether that is nearly the whole take. The rule asks
// for 70 % of the take's length less the facecam's start offset, not 100 %: a camera starts a little after the
// screen and its last frame may fall before the take's end.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace App::FacecamProbe {

struct Result {
    bool hasVideo = false;
    double duration = 0; // seconds
    bool operator==(const Result&) const = default;
};

// Reads ffprobe's JSON ("-of json -show_entries format=duration:stream=codec_type,duration"): a video stream
// anywhere; the duration from the format, else from the first stream that carries one, as a number in the C
// locale (anything else, spaces included, is 0). Output that is not a JSON object gives (false, 0).
Result parse(const std::string& output);

// Runs "/usr/bin/env ffprobe" on the movie with its standard error and input on the null device and reads what it
// prints; blocks until the tool exits, without a time limit. When the tool cannot be started at all,
// `onLaunchFailure` gets the reason and the result is (false, 0). Never throws.
Result probe(const std::filesystem::path& movie, const std::function<void(const std::string&)>& onLaunchFailure = {});

// The length rule for a take of `takeSeconds` whose facecam started `offsetMs` after the screen (0 when unknown).
bool longEnough(double duration, double takeSeconds, std::optional<int64_t> offsetMs);
// A video stream that is long enough.
bool passes(const Result& result, double takeSeconds, std::optional<int64_t> offsetMs);

// "12ms", "-3ms" or "n/a".
std::string offsetText(std::optional<int64_t> offsetMs);

} // namespace App::FacecamProbe
