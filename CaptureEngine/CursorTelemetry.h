#pragma once

// The cursor telemetry file `<base>.cursor.json`: the pointer's positions and clicks over a take's screen movie.
//
// One compact JSON object, keys in the order below: "width" and "height" of the captured region in points;
// "samples" ({"x", "y", "timestamp", "cursorType"}) in time order; "clicks" ({"x", "y", "timestamp", "button",
// "clickCount"}) in the order they were recorded, possibly empty. Every number is an integer: positions in points
// from the region's top-left corner (y down), timestamps in milliseconds from the movie's first frame with paused
// time left out. Readers look keys up by name; the editor reads the file with its own, lenient types.

#include "Platform/files/FileWriting.h"
#include "Platform/foundation/Json.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace CaptureEngine {

struct CursorTelemetrySample {
    int64_t x = 0;
    int64_t y = 0;
    int64_t timestamp = 0;
    std::string cursorType = "arrow";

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
    int64_t width = 0;
    int64_t height = 0;
    std::vector<CursorTelemetrySample> samples;
    std::vector<CursorTelemetryClick> clicks;

    Platform::ordered_json toJson() const;
    // Every key is required; throws Platform::JsonError naming the key path.
    static CursorTelemetryPayload fromJson(const Platform::json& value);

    // The file's bytes.
    std::string encoded() const;
    static CursorTelemetryPayload decoded(const std::string& text);

    bool operator==(const CursorTelemetryPayload&) const = default;
};

// `<base>.cursor.json` for the take whose screen movie is `outputPath`.
std::filesystem::path cursorTelemetryPath(const std::filesystem::path& outputPath);

// Written whole or not at all (a full disk leaves no empty file), never through a symbolic link at the path: a
// link there is replaced itself. Blocks; throws Platform::FileError.
void writeCursorTelemetry(const CursorTelemetryPayload& payload, const std::filesystem::path& path);

// The file written a record at a time, for a take too long to hold its whole payload in memory: the same bytes as
// `encoded()` of the payload with these records, written with `writeCursorTelemetry`'s care (nothing is at the
// path until `commit()`). Every sample comes before the first click. Blocks; throws Platform::FileError.
class CursorTelemetryFileWriter {
public:
    CursorTelemetryFileWriter(const std::filesystem::path& path, int64_t width, int64_t height);

    void add(const CursorTelemetrySample& sample);
    void add(const CursorTelemetryClick& click);
    void commit();

private:
    void separate();

    Platform::AtomicFileWriter file_;
    bool inClicks_ = false;
    bool first_ = true; // of the array being written
};

} // namespace CaptureEngine
