#include "app/Common/Appearance.h"
#include "app/Common/PMFont.h"
#include "app/Common/PMPalette.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <string>

using App::PMFont;
using App::PMPalette;

namespace {

TEST(PMPalette, BothSchemesHaveTheSameFieldsInOrder) {
    const char* names[] = {"bg",       "surface",    "text",       "text2",       "text3",        "s2",
                           "s3",       "border",     "accent",     "accentHover", "accentText",   "weak",
                           "sage",     "success",    "popBg",      "popBorder",   "hair",         "segTrack",
                           "segSel",   "ctrlBg",     "ctrlBorder", "onAccent",    "alertBorder",  "good",
                           "goodWeak", "goodBorder", "danger",     "dangerWeak",  "dangerBorder", "warning",
                           "warnFill", "warnWeak",   "warnBorder", "sysBlue"};
    const auto& fields = PMPalette::fields();
    ASSERT_EQ(fields.size(), std::size(names));
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_STREQ(fields[i].name, names[i]);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(fields[i].color, fields[j].color) << names[i] << " listed twice";
        for (const auto* palette : {&PMPalette::light(), &PMPalette::dark()}) {
            const QColor& color = palette->*fields[i].color;
            EXPECT_TRUE(color.isValid()) << names[i];
            EXPECT_EQ(color.spec(), QColor::Rgb) << names[i];
        }
    }
}

TEST(PMPalette, ColoursAreTheInterfacesOwn) {
    const auto& light = PMPalette::light();
    const auto& dark = PMPalette::dark();
    EXPECT_EQ(light.bg, QColor(251, 250, 248));
    EXPECT_EQ(dark.bg, QColor(18, 17, 16));
    EXPECT_EQ(light.accent, QColor(229, 90, 60));
    EXPECT_EQ(dark.accentText, QColor(255, 147, 119));
    EXPECT_EQ(light.sysBlue, QColor(10, 122, 255));
    EXPECT_EQ(dark.sysBlue, QColor(10, 132, 255));
    EXPECT_EQ(light.warnFill, QColor(224, 166, 58));
    EXPECT_EQ(dark.accent, dark.accentHover);
    EXPECT_EQ(dark.warning, dark.warnFill);
    for (const auto& white : {light.surface, light.segSel, light.ctrlBg, light.onAccent}) {
        EXPECT_EQ(white, QColor(255, 255, 255));
    }
    // Only the popover's background and border are translucent.
    for (const auto& field : PMPalette::fields()) {
        std::string name = field.name;
        bool translucent = name == "popBg" || name == "popBorder";
        for (const auto* palette : {&light, &dark}) {
            EXPECT_EQ((palette->*field.color).alpha() < 255, translucent) << name;
        }
    }
    EXPECT_EQ(light.popBg.rgb(), QColor(251, 250, 248).rgb());
    EXPECT_NEAR(light.popBg.alphaF(), 0.82, 0.003);
    EXPECT_NEAR(dark.popBg.alphaF(), 0.84, 0.003);
    EXPECT_EQ(light.popBorder.rgb(), QColor(0, 0, 0).rgb());
    EXPECT_NEAR(light.popBorder.alphaF(), 0.1, 0.003);
    EXPECT_EQ(dark.popBorder.rgb(), QColor(255, 255, 255).rgb());
    EXPECT_NEAR(dark.popBorder.alphaF(), 0.12, 0.003);
}

TEST(PMPalette, TheLightOneServesEverySchemeButDark) {
    EXPECT_EQ(&PMPalette::forScheme(App::ColorScheme::light), &PMPalette::light());
    EXPECT_EQ(&PMPalette::forScheme(App::ColorScheme::dark), &PMPalette::dark());
}

TEST(PMFont, RolesHaveTheirSizesAndWeights) {
    struct Case {
        const char* role;
        const QFont& font;
        double size;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {"rowTitle", PMFont::rowTitle(), 13, QFont::Medium},
        {"rowSub", PMFont::rowSub(), 11, QFont::Normal},
        {"sectionLabel", PMFont::sectionLabel(), 11, QFont::DemiBold},
        {"seg", PMFont::seg(), 12, QFont::Medium},
        {"segSel", PMFont::segSel(), 12, QFont::DemiBold},
        {"bannerTitle", PMFont::bannerTitle(), 12.5, QFont::DemiBold},
        {"bannerText", PMFont::bannerText(), 11.5, QFont::Normal},
        {"record", PMFont::record(), 13, QFont::DemiBold},
        {"mono", PMFont::mono(), 9, QFont::Normal},
        {"footer", PMFont::footer(), 11, QFont::Normal},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.font.pointSizeF(), PMFont::qtPointSize(c.size)) << c.role;
        EXPECT_EQ(c.font.weight(), c.weight) << c.role;
        // The faces are installed with the program's packages, not merely asked for.
        auto family = QFontInfo(c.font).family().toStdString();
        EXPECT_EQ(family, std::string(c.role) == "mono" ? "DejaVu Sans Mono" : "Inter") << c.role;
    }
    EXPECT_DOUBLE_EQ(PMFont::qtPointSize(12), 9.0); // 12 pixels at 96 dpi
}

TEST(Appearance, IsLightWhenTheDesktopCannotBeAsked) {
    App::Appearance appearance(QDBusConnection(QStringLiteral("no bus")));
    EXPECT_TRUE(appearance.settled());
    EXPECT_EQ(appearance.colorScheme(), App::ColorScheme::light);
    EXPECT_EQ(&appearance.palette(), &PMPalette::light());
}

} // namespace
