#pragma once

// A take's pointer track, the file `<base>.cursor.json` beside its screen movie: the captured region's size and the
// pointer's samples and clicks, positions in points from the region's top-left corner (y down), times in
// milliseconds from the movie's first frame with paused time left out.
//
// The recorder writes one compact JSON object, keys in the order below: "width" and "height"; "samples" ({"x", "y",
// "timestamp", "cursorType"}) in time order; "clicks" ({"x", "y", "timestamp", "button", "clickCount"}) in the
// order they were recorded, possibly empty. Every number is an integer. Readers look keys up by name and forgive
// what only costs the clicks (see `fromJson`). The file itself is read and written by
// Platform/files/CursorTelemetryFiles.

#include "Platform/foundation/Json.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

struct CursorTelemetrySample {
    int64_t x = 0;
    int64_t y = 0;
    int64_t timestamp = 0;
    std::string cursorType = "arrow";

    // The sample's object, keys in the file's order.
    ordered_json toJson() const;

    bool operator==(const CursorTelemetrySample&) const = default;
};

struct CursorTelemetryClick {
    int64_t x = 0;
    int64_t y = 0;
    int64_t timestamp = 0;
    std::string button; // "left" or "right"
    int64_t clickCount = 1;

    // The click's object, keys in the file's order.
    ordered_json toJson() const;

    bool operator==(const CursorTelemetryClick&) const = default;
};

struct CursorTelemetryPayload {
    int64_t width = 0;
    int64_t height = 0;
    std::vector<CursorTelemetrySample> samples;
    std::vector<CursorTelemetryClick> clicks;

    // A day-long take (the recorder's limit) sampled at 60 Hz writes about 5.2 million samples of some 60 bytes:
    // no file of the recorder's is larger.
    static constexpr std::size_t sizeLimit = std::size_t(512) << 20;

    // "width" and "height" are required integers. "samples" may be absent or null (no samples); when present every
    // sample needs "x", "y", "timestamp" (integers) and "cursorType", or the whole read fails. "clicks" is read
    // leniently: absent, null, not an array or holding any malformed click gives no clicks at all (clicks only place
    // effects and automatic zooms, so a bad one costs the clicks, never the pointer's path). Throws JsonError.
    static CursorTelemetryPayload fromJson(const JsonReader& reader);
    ordered_json toJson() const;

    // The file's bytes, and back: `decoded` reads the text as it streams (CursorTelemetryStream), accepting and
    // refusing what `fromJson` of the parsed text would, at a small multiple of the text's size.
    std::string encoded() const;
    static CursorTelemetryPayload decoded(const std::string& text);

    bool operator==(const CursorTelemetryPayload&) const = default;
};

} // namespace Platform
