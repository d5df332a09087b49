#pragma once

// The editor's reader of a take's cursor telemetry file, `<base>.cursor.json`: the captured region's size and the
// pointer's samples and clicks, positions in points from the region's top-left corner, times in milliseconds of
// the screen video. The reader is more forgiving than the writer's format: see `fromJson`.

#include "Platform/foundation/Json.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Editor {

struct CursorTelemetrySample {
    int64_t x = 0;
    int64_t y = 0;
    int64_t timestamp = 0; // milliseconds from the start of the screen video
    std::string cursorType;

    bool operator==(const CursorTelemetrySample&) const = default;
};

struct CursorTelemetryClick {
    int64_t x = 0;
    int64_t y = 0;
    int64_t timestamp = 0;
    std::string button; // "left" or "right"
    int64_t clickCount = 1;

    bool operator==(const CursorTelemetryClick&) const = default;
};

struct CursorTelemetryPayload {
    int64_t width = 0; // the captured region in points
    int64_t height = 0;
    std::vector<CursorTelemetrySample> samples;
    std::vector<CursorTelemetryClick> clicks;

    // "width" and "height" are required integers. "samples" may be absent or null (no samples); when present
    // every sample needs "x", "y", "timestamp" (integers) and "cursorType", or the whole read fails. "clicks" is
    // read leniently: absent, null, not an array or holding any malformed click gives no clicks at all.
    static CursorTelemetryPayload fromJson(const Platform::JsonReader& reader);
    // A day-long take (the recorder's limit) sampled at 60 Hz writes about 5.2 million samples of some 60 bytes.
    static constexpr std::size_t sizeLimit = std::size_t(512) << 20;

    // Reads and parses a telemetry file: only a regular file that is not a link, without blocking (a FIFO under
    // the name fails at once), and no larger than `sizeLimit`. Throws Platform::FileError or Platform::JsonError.
    static CursorTelemetryPayload readFile(const std::filesystem::path& path);
    Platform::json toJson() const;

    bool operator==(const CursorTelemetryPayload&) const = default;
};

} // namespace Editor
