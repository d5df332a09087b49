#pragma once

// "facecam-bubble-proof [--dir folder] [--duration seconds]": two proofs about the facecam bubble.
//
// Exclusion: an opaque magenta panel made like the bubble's (override-redirect, never taking the focus, named to
// the capture engine as excluded) covers the main display while a 2.5-second take records it; the recorded frame
// at 1 s, averaged to one pixel by ffmpeg, must not be magenta.
//
// Warm-up: while a take with the facecam starts, the bubble's show and hide are repeated for 2.2 seconds (a preview
// token and a 96-point preview picture connected, then both given back); the take's facecam movie must still hold
// video of nearly the take's length.
//
// Exit status: 0 when both passed, 70 otherwise (the warm-up fails without a usable camera), 77 when the screen
// cannot be recorded, 64 for a "--dir" it may not empty (FacecamProofSupport::workFolder).

#include "CaptureEngine/Coordinator/RecordingCoordinator.h"

#include <QByteArray>

#include <QCoroTask>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace App {

class FacecamBubbleProofCLI {
public:
    static constexpr std::string_view word = "facecam-bubble-proof";
    static constexpr double defaultDuration = 5.0;
    static constexpr double exclusionSeconds = 2.5;
    static constexpr double sampleSecond = 1.0;
    static constexpr double warmupWindowSeconds = 2.2;

    struct Options {
        std::optional<std::filesystem::path> dir; // none: a fresh private folder in the temporary folder
        double duration = defaultDuration;
    };
    struct Color {
        int r = 0, g = 0, b = 0;
        bool operator==(const Color&) const = default;
    };

    static bool shouldRun(const std::vector<std::string>& arguments);
    static int run(const std::vector<std::string>& arguments);

    // A missing, unreadable or negative "--duration" keeps 5 seconds.
    static Options options(const std::vector<std::string>& arguments);
    // The first three bytes of ffmpeg's one-pixel rgb24 output; nothing when it wrote fewer.
    static std::optional<Color> sampleFromBytes(const QByteArray& output);
    // Magenta-like: r and b at least 181, g at most 79.
    static bool panelPresent(const Color& mean);

    // The exclusion proof; true when the panel stayed out of the take. Main thread, with a QApplication.
    static QCoro::Task<bool> proveExclusion(std::filesystem::path dir);
    // The warm-up proof over the process's camera broker, whatever camera is behind it; true when the facecam
    // movie is whole.
    static QCoro::Task<bool> proveWarmup(std::filesystem::path dir, double duration);
    // Both proofs in turn (the warm-up runs whatever the exclusion gave, and fails without a usable camera); 0 or
    // 70. Main thread, with a QApplication.
    static QCoro::Task<int> runProofs(std::filesystem::path dir, double duration);
};

} // namespace App
