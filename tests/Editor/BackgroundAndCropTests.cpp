#include "Editor/Look/BackgroundPresets.h"
#include "Editor/Look/VideoCropSelection.h"
#include "Editor/Look/VideoInsetBalance.h"
#include "ReadJson.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

using namespace Editor;
using Platform::json;

namespace {

template <typename T>
std::string readFailureMessage(const std::string& text) {
    try {
        readJson<T>(text);
    } catch (const Platform::JsonError& error) {
        return error.what();
    }
    return "";
}

void expectPoint(Point actual, Point expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

} // namespace

TEST(BackgroundStyle, EveryCaseAndEveryPresetRoundTrips) {
    std::vector<BackgroundStyle> styles{BackgroundStyle::transparent(), BackgroundStyle::solid({0.25, 0.5, 0.75, 0.9})};
    for (const auto& preset : BackgroundPresets::gradients()) styles.push_back(BackgroundStyle::gradient(preset));
    for (const auto& preset : BackgroundPresets::wallpapers()) styles.push_back(BackgroundStyle::wallpaper(preset));
    for (const auto& style : styles) EXPECT_EQ(roundTrip(style), style) << style.toJson().dump();

    EXPECT_EQ(BackgroundStyle::transparent().toJson(), json::parse(R"({"transparent": {}})"));
    EXPECT_EQ(BackgroundStyle::solid({1, 1, 1, 1}).toJson(),
              json::parse(R"({"solid": {"_0": {"red": 1, "green": 1, "blue": 1, "alpha": 1}}})"));
    EXPECT_EQ(BackgroundStyle::gradient(BackgroundPresets::gradients()[10]).toJson()["gradient"]["_0"]["kind"],
              json::parse(R"({"radial": {"centerX": 0.1, "centerY": 0.2}})"));
}

TEST(BackgroundStyle, NeedsExactlyOneCaseKey) {
    const std::string invalid = "Invalid number of keys found, expected one.";
    for (const char* text : {R"({})", R"({"unknown": {}})", R"({"solid": null})",
                             R"({"solid": {"_0": {"red": 1, "green": 1, "blue": 1, "alpha": 1}},
                                 "gradient": {"_0": {}}})"})
        EXPECT_NE(readFailureMessage<BackgroundStyle>(text).find(invalid), std::string::npos) << text;
    EXPECT_NE(
        readFailureMessage<GradientKind>(R"({"linear": {"angleDegrees": 1}, "radial": {"centerX": 0, "centerY": 0}})")
            .find(invalid),
        std::string::npos);

    EXPECT_EQ(readJson<BackgroundStyle>(R"({"transparent": {"ignored": 1}, "other": 2})"),
              BackgroundStyle::transparent());
    EXPECT_EQ(readFailurePath<BackgroundStyle>(R"({"transparent": 5})"), "$.transparent");
    EXPECT_EQ(readFailurePath<BackgroundStyle>(R"({"solid": {"red": 1}})"), "$.solid._0");
    EXPECT_EQ(readFailurePath<BackgroundStyle>(R"({"wallpaper": {"_0": {"id": "w", "label": "W"}}})"),
              "$.wallpaper._0.fullAssetName");
}

TEST(BackgroundPresets, TablesHoldTheirRowsInOrder) {
    const auto& gradients = BackgroundPresets::gradients();
    ASSERT_EQ(gradients.size(), 28u);
    std::set<std::string> ids;
    for (const auto& preset : gradients) ids.insert(preset.id);
    EXPECT_EQ(ids.size(), 28u);
    EXPECT_EQ(gradients.front().id, "studio-blue");
    EXPECT_EQ(gradients.front().stops[0].color, (SerializableColor{0.11, 0.17, 0.25, 1}));
    EXPECT_EQ(gradients.back().id, "electric-blue");
    EXPECT_EQ(gradients[4].id, "sunrise");
    EXPECT_EQ(gradients[4].kind, GradientKind::linear(111.6));
    EXPECT_EQ(gradients[4].stops.size(), 4u);
    EXPECT_EQ(gradients[4].stops[3].color, SerializableColor::fromHex("#F9CA56", 1));
    EXPECT_EQ(gradients[4].stops[3].position, 0.863);
    EXPECT_EQ(gradients[6].kind, GradientKind::radial(0.032, 0.496));
    EXPECT_EQ(gradients[6].stops[1].color, SerializableColor::fromHex("#A10A90", 0.72));
    EXPECT_EQ(gradients[21].stops.size(), 7u);

    const auto& wallpapers = BackgroundPresets::wallpapers();
    ASSERT_EQ(wallpapers.size(), 23u);
    EXPECT_EQ(wallpapers[0], (WallpaperPreset{"wallpaper-1", "Wallpaper 1", "wallpaper1", "wallpaper1"}));
    EXPECT_EQ(wallpapers[17], (WallpaperPreset{"wallpaper-18", "Wallpaper 18", "wallpaper18", "wallpaper18"}));
    EXPECT_EQ(wallpapers[19], (WallpaperPreset{"farmvalley", "Farm Valley", "farmvalley", "farmvalley"}));
    EXPECT_EQ(wallpapers[22].id, "levels");
    EXPECT_EQ(BackgroundPresets::defaultStyle(), BackgroundStyle::wallpaper(wallpapers[0]));
}

TEST(GradientPreset, EndpointsAndRadiusPlaceTheGradientInARectangle) {
    struct Row {
        double angle;
        Rect rect;
        Point start, end;
    };
    const Row rows[] = {
        {90, {0, 0, 100, 50}, {0, 25}, {100, 25}},
        {0, {0, 0, 100, 50}, {50, 50}, {50, 0}},
        {180, {0, 0, 100, 50}, {50, 0}, {50, 50}},
        {270, {0, 0, 100, 50}, {100, 25}, {0, 25}},
        {90, {10, 20, 100, 50}, {10, 45}, {110, 45}},
        {90, {110, 70, -100, -50}, {10, 45}, {110, 45}}, // a negative size is read from the minimum corner
    };
    for (const auto& row : rows) {
        GradientPreset preset{"g", GradientKind::linear(row.angle), {}};
        auto [start, end] = preset.endpoints(row.rect);
        std::string what = "angle " + std::to_string(row.angle);
        expectPoint(start, row.start, what);
        expectPoint(end, row.end, what);
        EXPECT_EQ(preset.radialRadius(row.rect), 0) << what;
    }

    const auto& deepTeal = BackgroundPresets::gradients()[10];
    ASSERT_EQ(deepTeal.id, "deep-teal");
    auto [start, end] = deepTeal.endpoints({0, 0, 100, 100});
    expectPoint(start, {10, 20}, "deep-teal start");
    expectPoint(end, {10, 20}, "deep-teal end");
    EXPECT_NEAR(deepTeal.radialRadius({0, 0, 100, 100}), 120.41594578792295, 1e-9);
}

TEST(VideoCropSelection, FullFrameIsStoredInItsDocumentedForm) {
    EXPECT_EQ(VideoCropSelection::fullFrame().toJson(),
              json::parse(R"({"normalizedRect": [[0, 0], [1, 1]], "sizing": {"preset": {"_0": "source"}}})"));
    EXPECT_EQ(VideoCropSelection::fullFrame(), VideoCropSelection{});

    VideoCropSelection custom{{0.25, 0.5, 0.5, 0.25}, VideoCropSizing::custom(1280, 720)};
    EXPECT_EQ(roundTrip(custom), custom);
    EXPECT_EQ(custom.toJson()["sizing"], json::parse(R"({"custom": {"width": 1280, "height": 720}})"));
    for (auto resolution : allCases<VideoExportResolution>()) {
        VideoCropSelection preset{{0, 0, 1, 1}, VideoCropSizing::preset(resolution)};
        EXPECT_EQ(roundTrip(preset), preset) << rawValue(resolution);
    }

    // Reading does not clamp: users clamp where they cut the picture.
    auto outside = readJson<VideoCropSelection>(
        R"({"normalizedRect": [[-0.2, 0.1], [1.5, 0]], "sizing": {"preset": {"_0": "p720"}}})");
    EXPECT_EQ(outside.normalizedRect, (Rect{-0.2, 0.1, 1.5, 0}));
}

TEST(VideoCropSelection, RejectsMalformedSizingsAndRectangles) {
    struct Row {
        const char* text;
        const char* path;
    };
    const Row rows[] = {
        {R"({"normalizedRect": [[0, 0], [1, 1]], "sizing": {"preset": {"_0": "source"}, "custom": {"width": 1, "height": 1}}})",
         "$.sizing"},
        {R"({"normalizedRect": [[0, 0], [1, 1]], "sizing": {}})", "$.sizing"},
        {R"({"normalizedRect": [[0, 0], [1, 1]], "sizing": {"preset": {"_0": "8k"}}})", "$.sizing.preset._0"},
        {R"({"normalizedRect": [[0, 0], [1, 1]], "sizing": {"custom": {"width": 1280.5, "height": 720}}})",
         "$.sizing.custom.width"},
        {R"({"normalizedRect": [0, 0, 1, 1], "sizing": {"preset": {"_0": "source"}}})", "$.normalizedRect"},
        {R"({"normalizedRect": [[0, 0]], "sizing": {"preset": {"_0": "source"}}})", "$.normalizedRect"},
        {R"({"sizing": {"preset": {"_0": "source"}}})", "$.normalizedRect"},
    };
    for (const auto& row : rows) EXPECT_EQ(readFailurePath<VideoCropSelection>(row.text), row.path) << row.text;
}

TEST(VideoCropSelection, ClampedNormalizedRectStaysInTheUnitSquare) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        Rect in, out;
    };
    const Row rows[] = {
        {{0.5, 0.5, 0.8, 0.8}, {0.2, 0.2, 0.8, 0.8}},
        {{-0.2, 0.1, 1.5, 0}, {0, 0.1, 1, 0.0001}},
        {{0.5, 0, -0.3, 1}, {0.2, 0, 0.3, 1}},
        {{0.1, nan, 0.5, 0.5}, {0, 0, 1, 1}},
        {{0, 0, std::numeric_limits<double>::infinity(), 1}, {0, 0, 1, 1}},
    };
    for (const auto& row : rows) {
        Rect out = VideoCropSelection::clampedNormalizedRect(row.in);
        EXPECT_NEAR(out.x, row.out.x, 1e-12);
        EXPECT_NEAR(out.y, row.out.y, 1e-12);
        EXPECT_NEAR(out.width, row.out.width, 1e-12);
        EXPECT_NEAR(out.height, row.out.height, 1e-12);
    }
}

TEST(VideoInsetBalance, NeedsBothKeys) {
    EXPECT_EQ(readJson<VideoInsetBalance>(R"({"left": 0.2, "top": 0.8})"), (VideoInsetBalance{0.2, 0.8}));
    EXPECT_EQ(readFailurePath<VideoInsetBalance>(R"({"left": 0.2})"), "$.top");
    EXPECT_EQ(readFailurePath<VideoInsetBalance>(R"({"left": "0.2", "top": 1})"), "$.left");
    EXPECT_EQ((VideoInsetBalance{1.7, -0.2}).clamped(), (VideoInsetBalance{1, 0}));
    EXPECT_EQ((VideoInsetBalance{std::numeric_limits<double>::quiet_NaN(), 0.3}).clamped(),
              (VideoInsetBalance{0, 0.3}));
}
