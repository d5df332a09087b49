#pragma once

// What the two capture proofs share: the short real take, one frame pulled out of it with the ffmpeg tool, and how
// alike two pictures are, as the mean squared error of their 64 × 40 grayscale samples (lower is more alike; 0 for
// identical samples, 65,025 for black against white). Pictures of any size and shape are stretched to the sample.

#include "CaptureEngine/Coordinator/RecordingCoordinator.h"
#include "CaptureEngine/Screen/AreaCapture.h"

#include <QImage>

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace App::FrameComparison {

inline constexpr int sampleWidth = 64;
inline constexpr int sampleHeight = 40;
inline constexpr double takeSeconds = 2.5;
inline constexpr double frameSecond = 1.0;

// The picture stretched into a width × height 8-bit gray sample, row after row without padding; nothing for a
// null picture.
std::optional<std::vector<uint8_t>> grayscaleBytes(const QImage& image, int width, int height);
// The largest finite double when either sample cannot be made.
double grayscaleMSE(const QImage& a, const QImage& b);

// The display index argument (index 2): decimal with an optional sign, within the 64-bit range; nothing otherwise.
std::optional<int64_t> displayIndexArgument(const std::vector<std::string>& arguments);

// Writes the frame `atSeconds` into the movie as a PNG, through "/usr/bin/env ffmpeg" with its output silenced.
// Blocks while ffmpeg runs. Throws std::runtime_error when ffmpeg cannot be started or writes no file.
void extractFrame(const std::filesystem::path& movie, double atSeconds, const std::filesystem::path& png);

// Writes a PNG; a failure is silent (the artefacts are for a developer to look at).
void writePng(const QImage& image, const std::filesystem::path& png);

// Records the proof take: `seconds` (2.5 s) of the display (or its area), nothing but the screen, at native resolution,
// into `movie` (removed first). Returns the exit status for a take that did not complete (after printing why as
// "<word>: recording failed: <reason>" or "<word>: recording discarded unexpectedly"), nothing when it did.
QCoro::Task<std::optional<int>> recordProofTake(std::string word, std::filesystem::path movie, uint32_t displayID,
                                                std::optional<CaptureEngine::CaptureArea> area,
                                                double seconds = takeSeconds);

// The frame at `frameSecond` into the proof take, written to `png` off the main thread and read back; a null image
// after "<word>: could not load extracted frame" on standard error when none could be read.
QCoro::Task<QImage> recordedFrame(std::string word, std::filesystem::path movie, std::filesystem::path png);

// Runs a proof on the main thread's event loop and returns its status: 70 with "<word>: <error>" on standard error
// when it throws. Makes the application object when none exists.
int runProof(const std::string& word, QCoro::Task<int> (*proof)(std::optional<int64_t>, std::filesystem::path),
             const std::vector<std::string>& arguments, const std::filesystem::path& outDir);

} // namespace App::FrameComparison
