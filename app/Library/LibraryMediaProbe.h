#pragma once

// The two media facts a library row shows that the project store does not keep: a recording's length and the
// size of its picture as displayed. Reads the file's header only; never decodes a frame and never fails:
// whatever cannot be read is absent.

#include <QCoroTask>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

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

// Reads one movie's facts; any thread. `statsBlocking`, or a stand-in of a test's.
using Probe = std::function<Stats(const std::filesystem::path& movie)>;

// Probes every movie on the library's pool of background threads, several at a time; the stats come in the
// movies' order. A probe that throws counts as one that read nothing.
QCoro::Task<std::vector<Stats>> statsOfAll(std::vector<std::filesystem::path> movies, Probe probe);

} // namespace App::LibraryMediaProbe
