#include "Platform/foundation/CursorTelemetry.h"

#include "Platform/foundation/PlatformLog.h"

#include <nlohmann/json.hpp>

namespace Platform {
namespace {

CursorTelemetrySample readSample(const JsonReader& reader) {
    return {reader.integer("x"), reader.integer("y"), reader.integer("timestamp"), reader.string("cursorType")};
}

CursorTelemetryClick readClick(const JsonReader& reader) {
    return {reader.integer("x"), reader.integer("y"), reader.integer("timestamp"), reader.string("button"),
            reader.integer("clickCount")};
}

std::vector<CursorTelemetryClick> readClicksLeniently(const JsonReader& reader) {
    std::vector<CursorTelemetryClick> clicks;
    try {
        auto list = reader.optional("clicks");
        if (!list) return {};
        for (const auto& click : list->elements()) clicks.push_back(readClick(click));
    } catch (const JsonError& error) {
        qCWarning(platformLog, "cursor telemetry read without its clicks: %s", error.what());
        return {};
    }
    return clicks;
}

} // namespace

ordered_json CursorTelemetrySample::toJson() const {
    ordered_json object;
    object["x"] = x;
    object["y"] = y;
    object["timestamp"] = timestamp;
    object["cursorType"] = cursorType;
    return object;
}

ordered_json CursorTelemetryClick::toJson() const {
    ordered_json object;
    object["x"] = x;
    object["y"] = y;
    object["timestamp"] = timestamp;
    object["button"] = button;
    object["clickCount"] = clickCount;
    return object;
}

CursorTelemetryPayload CursorTelemetryPayload::fromJson(const JsonReader& reader) {
    CursorTelemetryPayload payload;
    payload.width = reader.integer("width");
    payload.height = reader.integer("height");
    if (auto samples = reader.optional("samples")) {
        // Grown as samples read, not reserved for the array's length: a file of a vast array of bare numbers fails at
        // its first element rather than asking for gigabytes first.
        for (const auto& sample : samples->elements()) payload.samples.push_back(readSample(sample));
    }
    payload.clicks = readClicksLeniently(reader);
    return payload;
}

ordered_json CursorTelemetryPayload::toJson() const {
    ordered_json sampleArray = ordered_json::array();
    for (const auto& sample : samples) sampleArray.push_back(sample.toJson());
    ordered_json clickArray = ordered_json::array();
    for (const auto& click : clicks) clickArray.push_back(click.toJson());
    ordered_json object;
    object["width"] = width;
    object["height"] = height;
    object["samples"] = std::move(sampleArray);
    object["clicks"] = std::move(clickArray);
    return object;
}

std::string CursorTelemetryPayload::encoded() const { return dumpCompact(toJson()); }

} // namespace Platform
