#include "Platform/files/CursorTelemetryFiles.h"

#include "Platform/files/FileReading.h"
#include "Platform/files/TakeCompanions.h"
#include "Platform/foundation/CursorTelemetryWrittenForm.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

namespace Platform {

std::filesystem::path cursorTelemetryPath(const std::filesystem::path& outputPath) {
    return TakeCompanions::beside(outputPath, takeCompanions.cursorTelemetry);
}

CursorTelemetryPayload readCursorTelemetry(const std::filesystem::path& path) {
    RegularFileReader file(path, LinkPolicy::refuse, CursorTelemetryPayload::sizeLimit);
    // A track in the recorder's form is read as it streams: it then costs its payload, not its text as well.
    auto more = [&file](std::string& text, std::size_t room) { return file.readMore(text, room); };
    if (auto written = readWrittenCursorTelemetry(more, file.size())) return std::move(*written);
    // Any other is read whole, from the same opened file, and judged by the general reader.
    file.rewind();
    return CursorTelemetryPayload::decoded(file.rest());
}

void writeCursorTelemetry(const CursorTelemetryPayload& payload, const std::filesystem::path& path) {
    writeAtomically(path, payload.encoded());
}

CursorTelemetryFileWriter::CursorTelemetryFileWriter(const std::filesystem::path& path, int64_t width, int64_t height)
    : file_(path) {
    file_.write("{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) + ",\"samples\":[");
}

void CursorTelemetryFileWriter::add(const CursorTelemetrySample& sample) {
    if (inClicks_) throw std::logic_error("a cursor sample after the clicks");
    separate();
    file_.write(dumpCompact(sample.toJson()));
}

void CursorTelemetryFileWriter::add(const CursorTelemetryClick& click) {
    if (!inClicks_) {
        file_.write("],\"clicks\":[");
        inClicks_ = true;
        first_ = true;
    }
    separate();
    file_.write(dumpCompact(click.toJson()));
}

void CursorTelemetryFileWriter::separate() {
    if (!first_) file_.write(",");
    first_ = false;
}

void CursorTelemetryFileWriter::commit() {
    file_.write(inClicks_ ? "]}" : "],\"clicks\":[]}");
    file_.commit();
}

} // namespace Platform
