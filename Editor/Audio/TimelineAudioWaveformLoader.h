#pragma once

// The waveform the timeline draws under a clip: the chosen audio tracks of a file mixed to one channel at 48 kHz,
// reduced to one peak per bar. Never fails: a file or a track that cannot be read gives the empty waveform, and one
// whose sound could be read only in part gives what was read; neither is marked whole.
//
// An hour of sound takes seconds to read: a reading whose `stop` is requested ends within a tenth of a second of
// sound and gives the empty waveform, never one cut short.

#include "Editor/Audio/TimelineAudioWaveform.h"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

namespace Editor::TimelineAudioWaveformLoader {

// `targetCount` bars spanning `duration` seconds (the file's duration when none; sound after it lands in the last
// bars). `trackIndices` chooses audio tracks by position in the given order (out-of-range positions are skipped);
// all tracks when none. Blocks the calling thread for one pass over the file: callers run it in background work
// (Editor/BackgroundWork).
TimelineAudioWaveform readWaveform(const std::filesystem::path& file, int targetCount,
                                   const std::optional<std::vector<int>>& trackIndices, std::optional<double> duration,
                                   std::stop_token stop = {});

} // namespace Editor::TimelineAudioWaveformLoader
