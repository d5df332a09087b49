#pragma once

// The pointer track's file, `<base>.cursor.json` beside the screen movie `<base>.<ext>` (its format is
// Platform/foundation/CursorTelemetry's): read through the shared reader, written whole, or written a record at a
// time by a take too long to hold its whole track in memory. Every call blocks on the disk.

#include "Platform/files/FileWriting.h"
#include "Platform/foundation/CursorTelemetry.h"

#include <cstdint>
#include <filesystem>

namespace Platform {

// `<base>.cursor.json` for the take whose screen movie is `outputPath` (Platform/files/TakeCompanions.h).
std::filesystem::path cursorTelemetryPath(const std::filesystem::path& outputPath);

// Reads and parses a track: only a regular file that is not a link, without blocking (a FIFO under the name fails
// at once), and no larger than `CursorTelemetryPayload::sizeLimit`. A track in the recorder's form is read as it
// streams (Platform/foundation/CursorTelemetryWrittenForm); any other is read whole. Throws FileError or JsonError.
CursorTelemetryPayload readCursorTelemetry(const std::filesystem::path& path);

// Written whole or not at all (a full disk leaves no empty file), never through a symbolic link at the path: a
// link there is replaced itself. Throws FileError.
void writeCursorTelemetry(const CursorTelemetryPayload& payload, const std::filesystem::path& path);

// The file written a record at a time: the same bytes as `encoded()` of the payload with these records, written
// with `writeCursorTelemetry`'s care (nothing is at the path until `commit()`). Every sample comes before the first
// click. Throws FileError.
class CursorTelemetryFileWriter {
public:
    CursorTelemetryFileWriter(const std::filesystem::path& path, int64_t width, int64_t height);

    void add(const CursorTelemetrySample& sample);
    void add(const CursorTelemetryClick& click);
    void commit();

private:
    void separate();

    AtomicFileWriter file_;
    bool inClicks_ = false;
    bool first_ = true; // of the array being written
};

} // namespace Platform
