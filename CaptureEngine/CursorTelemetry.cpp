#include "CaptureEngine/CursorTelemetry.h"

#include "Platform/FileWriting.h"

#include <nlohmann/json.hpp>

namespace CaptureEngine {

using Platform::JsonReader;
using Platform::ordered_json;

Platform::ordered_json CursorTelemetryPayload::toJson() const {
    ordered_json sampleArray = ordered_json::array();
    for (const auto& sample : samples) {
        ordered_json object;
        object["x"] = sample.x;
        object["y"] = sample.y;
        object["timestamp"] = sample.timestamp;
        object["cursorType"] = sample.cursorType;
        sampleArray.push_back(std::move(object));
    }
    ordered_json clickArray = ordered_json::array();
    for (const auto& click : clicks) {
        ordered_json object;
        object["x"] = click.x;
        object["y"] = click.y;
        object["timestamp"] = click.timestamp;
        object["button"] = click.button;
        object["clickCount"] = click.clickCount;
        clickArray.push_back(std::move(object));
    }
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

} // namespace CaptureEngine
