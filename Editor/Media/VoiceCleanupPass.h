#pragma once

// One rendering pass of the voice cleaner: the chosen track decoded to mono, run chunk by chunk through the voice
// isolation, shifted earlier by the delay to cancel, and written as AAC in M4A after a stretch of silence as long as
// the track's start. While it runs it keeps two envelopes (about one value per millisecond, sums of magnitudes) of
// what went in and what came out, from which it measures the isolation's real delay for a second pass.
//
// Blocks for the whole pass: run it on a worker thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Editor::VoiceCleanupPass {

// Input chunk, render pull and silence chunk, in frames.
inline constexpr int chunkFrames = 4096;
// Largest lag, in envelope blocks (about 1 ms each), the delay measurement tries.
inline constexpr int maxLagBlocks = 300;
// Consumed input is dropped from memory once the read position passes this many samples.
inline constexpr std::size_t dropAfterSamples = 1'048'576;

struct Input {
    std::filesystem::path source;
    int trackIndex = 0; // among the file's audio tracks
    double trackStart = 0;
    double trackDuration = 0;
    int sampleRate = 48000; // processing and output rate
};

struct Result {
    std::optional<double> measuredDelay; // seconds; absent when not measured with confidence
};

// Thrown when `stop` is requested; checked before every chunk.
struct Stopped {};

// Writes the cleaned track to `to` (a new file) with `delaySeconds` cancelled. `progress` gets the pass's fraction
// after every chunk. Throws VoiceCleanupError (failures of the isolation, and memory running out, named after
// `to`'s file name), Platform::MediaError, Platform::FileError, or Stopped.
Result render(const Input& input, double delaySeconds, const std::filesystem::path& to,
              const std::function<void(double)>& progress, const std::stop_token& stop);

// Called inside a catch block of a pass writing the file `tempName`: rethrows the error being handled as the
// VoiceCleanupError the user is shown for it where the pass has one of its own (the rate the isolation refused,
// the isolation stopping, memory running out), or as it is otherwise.
[[noreturn]] void rethrowAsCleanupError(const std::string& tempName);

// The lag, in elements, at which `output` best follows `input`, found by correlating the centred series over lags
// 0…maxLag; nothing when the series are too short (4 × maxLag or fewer), silent, or the best match is weak.
std::optional<int> measureDelay(const std::vector<float>& input, const std::vector<float>& output, int maxLag);

} // namespace Editor::VoiceCleanupPass
