#pragma once

// The waveform the timeline draws under a clip: the chosen audio tracks of a file mixed to one channel at 48 kHz,
// reduced to one peak per bar. Never fails: a file that cannot be read gives the empty waveform.

#include "Editor/Audio/TimelineAudioWaveform.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <optional>
#include <vector>

namespace Editor::TimelineAudioWaveformLoader {

// `targetCount` bars spanning `duration` seconds (the file's duration when none; sound after it lands in the last
// bars). `trackIndices` chooses audio tracks by position in the given order (out-of-range positions are skipped);
// all tracks when none. Reads on a pool of low-priority threads; the caller only awaits.
QCoro::Task<TimelineAudioWaveform> loadWaveform(std::filesystem::path file, int targetCount,
                                                std::optional<std::vector<int>> trackIndices,
                                                std::optional<double> duration);

// The same, blocking the calling thread: one pass over the file.
TimelineAudioWaveform readWaveform(const std::filesystem::path& file, int targetCount,
                                   const std::optional<std::vector<int>>& trackIndices, std::optional<double> duration);

} // namespace Editor::TimelineAudioWaveformLoader
