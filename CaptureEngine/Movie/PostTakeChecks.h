#pragma once

// The microphone's post-take warnings, from what the level meter saw and whether the finished screen movie
// carries audio. Pure; any thread.

#include <optional>
#include <string>
#include <vector>

namespace CaptureEngine {

struct PostTakeChecks {
    // A linear peak below this (about -49.9 dBFS) counts as a muted microphone.
    static constexpr float silentPeak = 0.0032f;

    // "microphone produced no audio — check input device" without buffers, else the silent-level warning when
    // the peak stayed below `silentPeak`; nothing otherwise.
    static std::optional<std::string> microphoneLevelWarning(int bufferCount, float peak);
    // 20 × log10(peak) with one decimal, computed in float; "-inf" for a peak of 0.
    static std::string decibelText(float peak);
    static constexpr const char* missingAudioTrackWarning =
        "microphone was enabled but the recording carries no audio track";
};

} // namespace CaptureEngine
