#include "Platform/foundation/Json.h"
#include "app/Modes/EditorFixtureTelemetry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Telemetry = App::EditorFixtureTelemetry;

namespace {

TEST(EditorFixtureTelemetry, SamplesAreTruncatedNotRounded) {
    Platform::CursorTelemetryPayload payload = Telemetry::payload();
    ASSERT_EQ(payload.samples.size(), 361u);
    struct Case {
        size_t index;
        int64_t x, y, timestamp;
    };
    const Case cases[] = {{0, 120, 189, 0},      {1, 122, 191, 16},    {60, 240, 305, 1000},
                          {180, 480, 189, 3000}, {270, 660, 53, 4500}, {360, 840, 188, 6000}};
    for (const Case& c : cases) {
        const auto& sample = payload.samples[c.index];
        EXPECT_EQ(sample.x, c.x) << c.index;
        EXPECT_EQ(sample.y, c.y) << c.index;
        EXPECT_EQ(sample.timestamp, c.timestamp) << c.index;
        EXPECT_EQ(sample.cursorType, "arrow");
    }
}

TEST(EditorFixtureTelemetry, FourDoubleClicksOneAndAHalfSecondsApart) {
    Platform::CursorTelemetryPayload payload = Telemetry::payload();
    std::vector<Platform::CursorTelemetryClick> expected{{300, 210, 800, "left", 2},
                                                         {640, 300, 2300, "left", 2},
                                                         {470, 380, 3800, "left", 2},
                                                         {760, 250, 5300, "left", 2}};
    EXPECT_EQ(payload.clicks, expected);
    EXPECT_EQ(payload.width, 960);
    EXPECT_EQ(payload.height, 540);
}

TEST(EditorFixtureTelemetry, FileIsPrettyWithSortedKeysAndWholeNumbers) {
    std::string text = Telemetry::encoded();
    Platform::ordered_json document = Platform::parseOrderedJson(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : document.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"clicks", "height", "samples", "width"}));
    EXPECT_TRUE(document["samples"][1]["x"].is_number_integer());
    EXPECT_NE(text.find("\n  \"height\": 540,\n"), std::string::npos);
    EXPECT_EQ(Platform::CursorTelemetryPayload::decoded(text), Telemetry::payload());
}

} // namespace
