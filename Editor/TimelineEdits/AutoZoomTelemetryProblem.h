#pragma once

// Why automatic zooms could not be generated for a recording: its pointer track (`<base>.cursor.json`) is not
// there, or is there and cannot be read or decoded. The edit driver publishes it; the editor shows its message.
// With it, the pointer track as the automatic zooms take it: read, or the problem that kept it out.

#include "Editor/CursorTelemetry/CursorTelemetryPayload.h"

#include <QCoroTask>

#include <filesystem>
#include <optional>
#include <string>

namespace Editor {

enum class AutoZoomTelemetryProblem { missing, unreadable };

// The sentence the editor shows for the problem.
const std::string& message(AutoZoomTelemetryProblem problem);

struct AutoZoomTelemetry {
    std::filesystem::path file;     // `<base>.cursor.json` beside the screen video `<base>.mp4`
    CursorTelemetryPayload payload; // empty when there is a problem
    std::optional<AutoZoomTelemetryProblem> problem;

    // Where the pointer track of `screenVideo` is kept.
    static std::filesystem::path fileOf(const std::filesystem::path& screenVideo);
    // Reads and parses the pointer track of `screenVideo`. Blocks on the disk and on parsing, which for a take of
    // hours costs minutes: where a window waits, use `readInPool`. Never throws.
    static AutoZoomTelemetry read(const std::filesystem::path& screenVideo);
    // `read` in a pool job, awaited on the calling thread.
    static QCoro::Task<AutoZoomTelemetry> readInPool(std::filesystem::path screenVideo);
};

} // namespace Editor
