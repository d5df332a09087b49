#include "CaptureEngine/CursorTelemetry.h"

#include "Platform/files/FileWriting.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace CaptureEngine {

using Platform::JsonReader;
using Platform::ordered_json;

namespace {

ordered_json sampleObject(const CursorTelemetrySample& sample) {
    ordered_json object;
    object["x"] = sample.x;
    object["y"] = sample.y;
    object["timestamp"] = sample.timestamp;
    object["cursorType"] = sample.cursorType;
    return object;
}

ordered_json clickObject(const CursorTelemetryClick& click) {
    ordered_json object;
    object["x"] = click.x;
    object["y"] = click.y;
    object["timestamp"] = click.timestamp;
    object["button"] = click.button;
    object["clickCount"] = click.clickCount;
    return object;
}

} // namespace

Platform::ordered_json CursorTelemetryPayload::toJson() const {
    ordered_json sampleArray = ordered_json::array();
    for (const auto& sample : samples) sampleArray.push_back(sampleObject(sample));
    ordered_json clickArray = ordered_json::array();
    for (const auto& click : clicks) clickArray.push_back(clickObject(click));
    ordered_json object;
    object["width"] = width;
    object["height"] = height;
    object["samples"] = std::move(sampleArray);
    object["clicks"] = std::move(clickArray);
    return object;
}

CursorTelemetryPayload CursorTelemetryPayload::fromJson(const Platform::json& value) {
    JsonReader reader(value);
    CursorTelemetryPayload payload;
    payload.width = reader.integer("width");
    payload.height = reader.integer("height");
    for (const auto& sample : reader.at("samples").elements())
        payload.samples.push_back(
            {sample.integer("x"), sample.integer("y"), sample.integer("timestamp"), sample.string("cursorType")});
    for (const auto& click : reader.at("clicks").elements())
        payload.clicks.push_back({click.integer("x"), click.integer("y"), click.integer("timestamp"),
                                  click.string("button"), click.integer("clickCount")});
    return payload;
}

std::string CursorTelemetryPayload::encoded() const { return Platform::dumpCompact(toJson()); }

CursorTelemetryPayload CursorTelemetryPayload::decoded(const std::string& text) {
    return fromJson(Platform::parseJson(text));
}

std::filesystem::path cursorTelemetryPath(const std::filesystem::path& outputPath) {
    return std::filesystem::path(outputPath).replace_extension("cursor.json");
}

void writeCursorTelemetry(const CursorTelemetryPayload& payload, const std::filesystem::path& path) {
    Platform::writeAtomically(path, payload.encoded());
}

CursorTelemetryFileWriter::CursorTelemetryFileWriter(const std::filesystem::path& path, int64_t width, int64_t height)
    : file_(path) {
    file_.write("{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) + ",\"samples\":[");
}

void CursorTelemetryFileWriter::add(const CursorTelemetrySample& sample) {
    if (inClicks_) throw std::logic_error("a cursor sample after the clicks");
    separate();
    file_.write(Platform::dumpCompact(sampleObject(sample)));
}

void CursorTelemetryFileWriter::add(const CursorTelemetryClick& click) {
    if (!inClicks_) {
        file_.write("],\"clicks\":[");
        inClicks_ = true;
        first_ = true;
    }
    separate();
    file_.write(Platform::dumpCompact(clickObject(click)));
}

void CursorTelemetryFileWriter::separate() {
    if (!first_) file_.write(",");
    first_ = false;
}

void CursorTelemetryFileWriter::commit() {
    file_.write(inClicks_ ? "]}" : "],\"clicks\":[]}");
    file_.commit();
}

} // namespace CaptureEngine
