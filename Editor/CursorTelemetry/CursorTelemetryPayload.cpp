#include "Editor/CursorTelemetry/CursorTelemetryPayload.h"

#include "Editor/Foundation/EditorLog.h"
#include "Platform/files/FileReading.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace Editor {

using Platform::json;
using Platform::JsonReader;

namespace {

CursorTelemetrySample readSample(const JsonReader& reader) {
    return {reader.integer("x"), reader.integer("y"), reader.integer("timestamp"), reader.string("cursorType")};
}

CursorTelemetryClick readClick(const JsonReader& reader) {
    return {reader.integer("x"), reader.integer("y"), reader.integer("timestamp"), reader.string("button"),
            reader.integer("clickCount")};
}

// Clicks only place effects and automatic zooms, so one bad click costs the clicks, never the pointer path.
std::vector<CursorTelemetryClick> readClicksLeniently(const JsonReader& reader) {
    std::vector<CursorTelemetryClick> clicks;
    try {
        auto list = reader.optional("clicks");
        if (!list) return {};
        for (const auto& click : list->elements()) clicks.push_back(readClick(click));
    } catch (const Platform::JsonError& error) {
        qCWarning(editorLog, "cursor telemetry read without its clicks: %s", error.what());
        return {};
    }
    return clicks;
}

} // namespace

CursorTelemetryPayload CursorTelemetryPayload::fromJson(const JsonReader& reader) {
    CursorTelemetryPayload payload;
    payload.width = reader.integer("width");
    payload.height = reader.integer("height");
    if (auto samples = reader.optional("samples"))
        for (const auto& sample : samples->elements()) payload.samples.push_back(readSample(sample));
    payload.clicks = readClicksLeniently(reader);
    return payload;
}

CursorTelemetryPayload CursorTelemetryPayload::readFile(const std::filesystem::path& path) {
    json document = Platform::parseJson(Platform::readRegularFile(path, Platform::LinkPolicy::refuse, sizeLimit));
    return fromJson(JsonReader(document));
}

json CursorTelemetryPayload::toJson() const {
    json samplesJson = json::array();
    for (const auto& sample : samples)
        samplesJson.push_back(
            {{"x", sample.x}, {"y", sample.y}, {"timestamp", sample.timestamp}, {"cursorType", sample.cursorType}});
    json clicksJson = json::array();
    for (const auto& click : clicks)
        clicksJson.push_back({{"x", click.x},
                              {"y", click.y},
                              {"timestamp", click.timestamp},
                              {"button", click.button},
                              {"clickCount", click.clickCount}});
    return {
        {"width", width}, {"height", height}, {"samples", std::move(samplesJson)}, {"clicks", std::move(clicksJson)}};
}

} // namespace Editor
