#pragma once

// A movie whose picture flashes white exactly while its sound beeps, and what playing it to its end on the test
// environment's sound server showed and played: the player's tests look at what came out, its bench at how closely
// each flash and its beep met.

#include "Platform/foundation/MediaTime.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

struct FlashAndBeepMovie {
    // Black 160 × 120 at 30 frames a second for 3.5 s, white for three frames at each flash; silence with a 1 kHz beep
    // of the same 0.1 s at the same times.
    static constexpr double flashStarts[] = {1.0, 2.5};
    static constexpr double flashSeconds = 0.09;

    // Returns "" on success, else the encoder's complaint.
    static std::string write(const std::filesystem::path& movie);
    // Whether the file's picture at `time` is white.
    static bool flashes(Platform::MediaTime time);
};

struct FlashAndBeepPlay {
    struct Picture {
        Platform::MediaTime time;
        bool bright = false;
        std::int64_t hostNanoseconds = 0; // when the view was handed it
    };

    bool ended = false;
    std::vector<Picture> shown;
    // Host times (ns) at which a beep began to be heard.
    std::vector<std::int64_t> beepsHeard;
    // Seconds of beep heard, whatever gaps the output ran dry in.
    double loudSeconds = 0;
    // How far the recording of what was heard slipped around the flashes: its times say when the sound played only
    // when this is a few milliseconds.
    double slipMs = 0;

    // Host times (ns) at which each run of white pictures began to be shown.
    std::vector<std::int64_t> flashesShown() const;
};

// Plays `movie` to its end (ten seconds at most) while recording the default output's monitor.
FlashAndBeepPlay playFlashesAndBeeps(const std::filesystem::path& movie);

} // namespace TestSupport
