#pragma once

// The telemetry step of finishing a take: after the recorder has stopped and the screen movie is finished, write
// `<base>.cursor.json` when the movie has a first frame, and say what the take's artifacts get from it. Problems
// here lose no recording, so they come back as a warning text, never as an error.

#include "CaptureEngine/Pointer/ClickDiagnostics.h"
#include "CaptureEngine/Pointer/CursorTelemetryRecorder.h"
#include "Platform/foundation/MediaTime.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace CaptureEngine {

// The screen writer's session start: its first frame's time on the recording time line, invalid when the movie
// received no frame. Read once, after the recorder stopped.
using SessionStartTime = std::function<Platform::MediaTime()>;

struct CursorTelemetryFileResult {
    // The file, when it was written.
    std::optional<std::filesystem::path> cursorTelemetry;
    // The recorder's diagnostics, when the file was written.
    std::optional<ClickDiagnostics> clickDiagnostics;
    // "cursor telemetry write failed: …" or "no video frames captured — cursor telemetry not written".
    std::optional<std::string> warning;

    bool operator==(const CursorTelemetryFileResult&) const = default;
};

// `outputPath` is the screen movie (`<base>.mp4`). Blocks on the file write and on the recorder's queue: call it
// off the main thread and never on the recorder's queue.
CursorTelemetryFileResult writeCursorTelemetryFile(const CursorTelemetryRecorder& recorder,
                                                   const SessionStartTime& sessionStartTime,
                                                   const std::filesystem::path& outputPath);

} // namespace CaptureEngine
