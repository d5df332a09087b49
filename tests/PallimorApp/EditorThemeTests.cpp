#include "app/UI/Editor/EditorPalette.h"
#include "app/UI/Editor/EditorTimeLabels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(EditorTimeLabels, RoundDownAndShowZeroForWhatIsNoTime) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        const char* label;
        const char* precise;
    } cases[] = {
        {0, "0:00", "0:00.0"},        {61.9, "1:01", "1:01.9"},      {3600, "60:00", "60:00.0"},
        {59.99, "0:59", "0:59.9"},    {1.25, "0:01", "0:01.2"},      {65.96, "1:05", "1:05.9"},
        {-1, "0:00", "0:00.0"},       {-0.1, "0:00", "0:00.0"},      {nan, "0:00", "0:00.0"},
        {infinity, "0:00", "0:00.0"}, {-infinity, "0:00", "0:00.0"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(App::editorTimeLabel(each.seconds), each.label) << each.seconds;
        EXPECT_EQ(App::editorPreciseTimeLabel(each.seconds), each.precise) << each.seconds;
    }
}

// Beyond the labels' range the text is absurd but still a time: no overflow turns it negative.
TEST(EditorTimeLabels, HugeTimesStayWellFormed) {
    EXPECT_EQ(App::editorTimeLabel(1e300).front(), '1');
    EXPECT_NE(App::editorPreciseTimeLabel(1e19).find(':'), std::string::npos);
    EXPECT_EQ(App::editorPreciseTimeLabel(1e19).front(), '1');
}

TEST(EditorPalette, BothInstancesHaveTheDesignsColours) {
    const auto& light = App::EditorPalette::light();
    const auto& dark = App::EditorPalette::dark();
    ASSERT_EQ(App::EditorPalette::fields().size(), 23u);
    EXPECT_STREQ(App::EditorPalette::fields().front().name, "canvasBG");
    EXPECT_STREQ(App::EditorPalette::fields().back().name, "mutedBars");
    for (const auto& field : App::EditorPalette::fields()) {
        EXPECT_TRUE((light.*field.color).isValid()) << field.name;
        EXPECT_TRUE((dark.*field.color).isValid()) << field.name;
    }
    // The near values the design calls out, and two translucent ones.
    EXPECT_EQ(light.trimmedOut.red(), 218);
    EXPECT_EQ(light.canvasBG.red(), 217);
    EXPECT_EQ(light.audioWave.red(), 217);
    EXPECT_EQ(light.zoomBorder.red(), 229);
    EXPECT_NEAR(light.zoomFill.alphaF(), 0.16, 1e-3);
    EXPECT_NEAR(dark.mutedBars.alphaF(), 0.85, 1e-3);
    EXPECT_EQ(dark.musicWave, QColor(157, 140, 255));
}

TEST(EditorType, RolesHaveTheirWeightsAndFaces) {
    EXPECT_EQ(App::EditorType::panelTitle().weight(), QFont::DemiBold);
    EXPECT_EQ(App::EditorType::tab().weight(), QFont::Medium);
    EXPECT_EQ(App::EditorType::time().weight(), QFont::Normal);
    EXPECT_NE(App::EditorType::time().family(), App::EditorType::field().family()) << "the time role is monospaced";
    EXPECT_GT(App::EditorType::panelTitle().pointSizeF(), App::EditorType::title().pointSizeF());
}

} // namespace
