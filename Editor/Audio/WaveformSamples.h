#pragma once

// The recording's sound as bar heights for a waveform, and the bucket count every level reading of a source uses.

#include <QCoroTask>

#include <filesystem>
#include <optional>
#include <vector>

namespace Editor::WaveformSamples {

// 100 buckets per second of source, at least 480 (short sources still draw smoothly) and at most 360,000 (the
// lists of long sources stay bounded). None for a length that is not a finite number.
std::optional<int> bucketCount(double durationSeconds);

// Linear levels as bar heights, one for one: linear in decibels from −50 dB (no bar) to −6 dB (a full bar); a level
// that is not above 0 gives no bar.
std::vector<double> heights(const std::vector<double>& levels);

// Bar heights of all the file's sound in `count` equal shares of its length; empty when `count` is below 1 (the
// file is then not opened) or the file cannot be read. Reads on a background thread; the caller only awaits.
QCoro::Task<std::vector<double>> load(std::filesystem::path file, int count);

} // namespace Editor::WaveformSamples
