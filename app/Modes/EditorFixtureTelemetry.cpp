#include "app/Modes/EditorFixtureTelemetry.h"

#include "Platform/files/FileWriting.h"
#include "Platform/foundation/Json.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

namespace App::EditorFixtureTelemetry {
namespace {

constexpr int sampleCount = 361; // 60 a second for six seconds, both ends included

struct Click {
    int64_t x;
    int64_t y;
    double seconds;
};
constexpr std::array<Click, 4> clicks{{{300, 210, 0.8}, {640, 300, 2.3}, {470, 380, 3.8}, {760, 250, 5.3}}};

Platform::CursorTelemetrySample sample(int index) {
    double t = index / 60.0;
    double p = t / 6;
    Platform::CursorTelemetrySample sample;
    sample.x = int64_t(p * 720 + 120);
    sample.y = int64_t((std::sin(2 * std::numbers::pi * p) * 0.25 + 0.35) * 540);
    sample.timestamp = int64_t(t * 1000);
    sample.cursorType = "arrow";
    return sample;
}

} // namespace

Platform::CursorTelemetryPayload payload() {
    Platform::CursorTelemetryPayload payload;
    payload.width = 960;
    payload.height = 540;
    for (int i = 0; i < sampleCount; ++i) payload.samples.push_back(sample(i));
    for (const Click& click : clicks)
        payload.clicks.push_back({click.x, click.y, int64_t(click.seconds * 1000), "left", 2});
    return payload;
}

std::string encoded() { return Platform::dumpDocument(Platform::json(payload().toJson())); }

void write(const std::filesystem::path& path) { Platform::writeAtomically(path, encoded()); }

} // namespace App::EditorFixtureTelemetry
