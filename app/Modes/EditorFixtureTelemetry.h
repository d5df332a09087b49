#pragma once

// The editor fixture's cursor telemetry: a pointer gliding across the 960 × 540 screen video for its six seconds,
// sampled at 60 Hz (361 samples, the last at 6000 ms), and four double clicks 1.5 seconds apart, in the format a
// take writes beside its screen video. Values are truncated, not rounded, exactly as computed below.

#include "Platform/foundation/CursorTelemetry.h"

#include <filesystem>
#include <string>

namespace App::EditorFixtureTelemetry {

Platform::CursorTelemetryPayload payload();
// The file's text: pretty-printed with sorted keys.
std::string encoded();
// Replaces the file at `path` in one atomic write. Blocks; throws Platform::FileError.
void write(const std::filesystem::path& path);

} // namespace App::EditorFixtureTelemetry
