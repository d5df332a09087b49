#pragma once

// The two media facts a library row shows that the project store does not keep: a recording's length and the
// size of its picture as displayed. Reads the file's header only; never decodes a frame and never fails:
// whatever cannot be read is absent.

#include <QCoroTask>

#include <filesystem>
#include <optional>

namespace App::LibraryMediaProbe {

struct Stats {
    std::optional<double> duration; // seconds, finite and above 0
    std::optional<int> width;       // pixels, upright
    std::optional<int> height;

    bool operator==(const Stats&) const = default;
};

// Blocks on the file: call it off the main thread. Only a regular file (or a link to one) is opened, so a FIFO
// left under a recording's name cannot hang the probe.
Stats statsBlocking(const std::filesystem::path& movie);

// `statsBlocking` on the thread pool.
QCoro::Task<Stats> stats(std::filesystem::path movie);

} // namespace App::LibraryMediaProbe
