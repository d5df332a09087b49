#pragma once

// "facecam-contention [--dir folder] [--duration seconds] [--cycles n]": proves that a take's facecam recorder
// shares the one camera session with on-screen previews. Each cycle records a take of the main display with the
// facecam on while a preview attaches after the take started (odd cycles, "recorder-first") or before it (even
// cycles, "preview-first"), and further preview tokens come and go; every facecam movie must hold video of
// nearly the take's length, no facecam offset may be below -50 ms (a preview's frame time leaking into the
// recording), and a discarded take with a real facecam must leave neither of its movies behind.
//
// Exit status: 0 when every check passed, 70 when one failed, 77 when no camera can be used (refused to this user,
// or none connected) or the screen cannot be recorded, 64 for a "--dir" it may not empty
// (FacecamProofSupport::workFolder).

#include "CaptureEngine/Coordinator/RecordingCoordinator.h"

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace App {

class CameraContentionCLI {
public:
    static constexpr std::string_view word = "facecam-contention";
    static constexpr double defaultDuration = 5.0;
    static constexpr int defaultCycles = 3;
    static constexpr int64_t leakLimitMs = -50;

    struct Options {
        std::optional<std::filesystem::path> dir; // none: a fresh private folder in the temporary folder
        double duration = defaultDuration;
        int cycles = defaultCycles;
    };

    static bool shouldRun(const std::vector<std::string>& arguments);
    static int run(const std::vector<std::string>& arguments);

    // The options after the word; a missing or unreadable value keeps its default. A take length must be 0 or more
    // and a cycle count 1 to 1000, else the default stands too.
    static Options options(const std::vector<std::string>& arguments);
    // The cycles, the offset summaries, the leak check and the discard proof over the process's camera broker,
    // with the lines they print; 0 or 70. Main thread.
    static QCoro::Task<int> runContention(std::filesystem::path dir, double duration, int cycles);
    // "facecam-contention: offset <label>: none" or the offsets as "12ms, -3ms".
    static std::string summary(const std::string& label, const std::vector<int64_t>& offsets);
    // True when an offset is below the limit (a preview's frame time in the recorded timeline).
    static bool leaked(const std::vector<int64_t>& offsets);
};

} // namespace App
