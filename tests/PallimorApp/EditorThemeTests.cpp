#include "app/Common/PMFont.h"
#include "app/Editor/Common/EditorTheme.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using App::EditorPalette;
using App::EditorType;

namespace {

TEST(EditorTheme, TimeLabelsRoundDownAndRefuseWhatIsNoTime) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double seconds;
        const char* plain;
        const char* precise;
    };
    const Case cases[] = {
        {0, "0:00", "0:00.0"},
        {1.25, "0:01", "0:01.2"},
        {59.99, "0:59", "0:59.9"},
        {61.9, "1:01", "1:01.9"},
        {65.96, "1:05", "1:05.9"},
        {3600, "60:00", "60:00.0"},
        {-0.1, "0:00", "0:00.0"},
        {-1, "0:00", "0:00.0"},
        {nan, "0:00", "0:00.0"},
        {inf, "0:00", "0:00.0"},
        {-inf, "0:00", "0:00.0"},
        // Beyond 64-bit whole seconds (or tenths) the label saturates rather than overflowing.
        {1e300, "153722867280912930:07", "15372286728091293:00.7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(App::editorTimeLabel(c.seconds).toStdString(), c.plain) << c.seconds;
        EXPECT_EQ(App::editorPreciseTimeLabel(c.seconds).toStdString(), c.precise) << c.seconds;
    }
}

TEST(EditorTheme, BothPalettesHaveTheSameFieldsWithTheirOwnColours) {
    const auto& fields = EditorPalette::fields();
    ASSERT_EQ(fields.size(), 23u);
    EXPECT_STREQ(fields.front().name, "canvasBG");
    EXPECT_STREQ(fields.back().name, "mutedBars");
    for (size_t i = 0; i < fields.size(); ++i) {
        for (size_t j = 0; j < i; ++j) EXPECT_NE(fields[i].color, fields[j].color) << fields[i].name;
    }
    struct Case {
        QColor EditorPalette::*field;
        QColor light;
        QColor dark;
        double lightOpacity;
        double darkOpacity;
    };
    const Case cases[] = {
        {&EditorPalette::canvasBG, {217, 213, 207}, {12, 11, 10}, 1, 1},
        {&EditorPalette::trimmedOut, {218, 213, 207}, {22, 20, 18}, 0.8, 0.78},
        {&EditorPalette::zoomFill, {229, 90, 60}, {255, 122, 92}, 0.16, 0.2},
        {&EditorPalette::audioWave, {217, 71, 43}, {255, 122, 92}, 1, 1},
        {&EditorPalette::musicBorder, {107, 91, 214}, {157, 140, 255}, 0.28, 0.3},
        {&EditorPalette::mutedBars, {189, 182, 175}, {74, 69, 65}, 0.75, 0.85},
    };
    for (const auto& c : cases) {
        const QColor& light = EditorPalette::light().*c.field;
        const QColor& dark = EditorPalette::dark().*c.field;
        EXPECT_EQ(light.rgb(), c.light.rgb());
        EXPECT_EQ(dark.rgb(), c.dark.rgb());
        EXPECT_NEAR(light.alphaF(), c.lightOpacity, 0.003);
        EXPECT_NEAR(dark.alphaF(), c.darkOpacity, 0.003);
    }
    EXPECT_EQ(&EditorPalette::forScheme(App::ColorScheme::dark), &EditorPalette::dark());
    EXPECT_EQ(&EditorPalette::forScheme(App::ColorScheme::light), &EditorPalette::light());
}

TEST(EditorTheme, FontRolesHaveTheirSizesWeightsAndFaces) {
    struct Case {
        const char* role;
        const QFont& font;
        double size;
        QFont::Weight weight;
        bool monospaced;
    };
    const Case cases[] = {
        {"time", EditorType::time(), 12.5, QFont::Normal, true},
        {"panelTitle", EditorType::panelTitle(), 14, QFont::DemiBold, false},
        {"tab", EditorType::tab(), 10, QFont::Medium, false},
        {"field", EditorType::field(), 12.5, QFont::Normal, false},
        {"laneTag", EditorType::laneTag(), 10, QFont::DemiBold, true},
        {"ruler", EditorType::ruler(), 10, QFont::Normal, true},
        {"title", EditorType::title(), 13, QFont::DemiBold, false},
        {"meta", EditorType::meta(), 11, QFont::Normal, false},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.font.pointSizeF(), App::PMFont::qtPointSize(c.size)) << c.role;
        EXPECT_EQ(c.font.weight(), c.weight) << c.role;
        EXPECT_EQ(c.font.styleHint() == QFont::Monospace, c.monospaced) << c.role;
    }
}

} // namespace
