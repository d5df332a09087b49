#include "app/Common/Appearance.h"
#include "app/Common/PMFont.h"
#include "app/Common/PMPalette.h"
#include "app/Common/TextContrast.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <string>

using App::PMFont;
using App::PMPalette;
using App::TextContrast;

namespace {

TEST(PMPalette, BothSchemesHaveTheSameFieldsInOrder) {
    const char* names[] = {"bg",       "surface",    "text",       "text2",       "text3",        "s2",
                           "s3",       "border",     "accent",     "accentHover", "accentText",   "weak",
                           "sage",     "success",    "popBg",      "popBorder",   "hair",         "segTrack",
                           "segSel",   "ctrlBg",     "ctrlBorder", "onAccent",    "alertBorder",  "good",
                           "goodWeak", "goodBorder", "danger",     "dangerWeak",  "dangerBorder", "warning",
                           "warnFill", "warnWeak",   "warnBorder", "sysBlue",     "faint"};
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

// The quietest text of each window reads at 4.5:1 on what it is drawn on, in both looks; the marks that are not text
// keep the fainter colour of the same hue.
TEST(PMPalette, QuietTextReadsOnItsBackgroundInBothLooks) {
    const struct Case {
        const char* what;
        QColor PMPalette::*ink;
        QColor PMPalette::*background;
    } cases[] = {
        {"the library's meta line and count", &PMPalette::text3, &PMPalette::bg},
        {"the library's search placeholder", &PMPalette::text3, &PMPalette::ctrlBg},
        {"a Settings subtitle", &PMPalette::text3, &PMPalette::surface},
        {"a Settings group heading", &PMPalette::text3, &PMPalette::bg},
        {"a caption's time", &PMPalette::text3, &PMPalette::bg},
        {"the export's path", &PMPalette::text3, &PMPalette::surface},
        {"the timeline ruler's label", &PMPalette::text3, &PMPalette::bg},
        {"the transcript's pause chip", &PMPalette::text3, &PMPalette::s2},
    };
    for (const auto* palette : {&PMPalette::light(), &PMPalette::dark()}) {
        SCOPED_TRACE(palette == &PMPalette::light() ? "light" : "dark");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_GE(TextContrast::ratio(palette->*c.ink, palette->*c.background), TextContrast::readable);
        }
        const QColor text3 = palette->text3.toHsv();
        const QColor faint = palette->faint.toHsv();
        EXPECT_NEAR(text3.hsvHueF(), faint.hsvHueF(), 0.01) << "one hue";
        EXPECT_GT(TextContrast::ratio(palette->text3, palette->bg), TextContrast::ratio(palette->faint, palette->bg));
    }
}

// The ratio is WCAG's; a colour made readable keeps its hue, moves only as far as it must, and stays when it reads.
TEST(TextContrast, RatiosAndReadableColours) {
    EXPECT_NEAR(TextContrast::ratio(Qt::black, Qt::white), 21, 1e-9);
    EXPECT_NEAR(TextContrast::ratio(Qt::white, Qt::black), 21, 1e-9);
    EXPECT_NEAR(TextContrast::ratio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(TextContrast::ratio(QColor(0xFF, 0x95, 0x00), QColor(0xFB, 0xFA, 0xF8)), 2.11, 0.01);
    const struct Case {
        const char* what;
        QColor ink;
        QColor background;
        bool moves;
    } cases[] = {
        {"the system's orange on the light background", QColor(0xFF, 0x95, 0x00), PMPalette::light().bg, true},
        {"the system's red on the light background", QColor(0xFF, 0x3B, 0x30), PMPalette::light().bg, true},
        {"the system's orange on the dark background", QColor(0xFF, 0x95, 0x00), PMPalette::dark().bg, false},
        {"a dim grey on the dark background", QColor(0x50, 0x50, 0x50), PMPalette::dark().bg, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QColor made = TextContrast::readableOn(c.ink, c.background);
        EXPECT_GE(TextContrast::ratio(made, c.background), TextContrast::readable);
        EXPECT_EQ(made != c.ink, c.moves);
        if (!c.moves) continue;
        EXPECT_LT(TextContrast::ratio(made, c.background), TextContrast::readable + 0.1) << "no further than it must";
        if (c.ink.hslSaturationF() > 0) {
            EXPECT_NEAR(made.hslHueF(), c.ink.toHsl().hslHueF(), 0.01) << "one hue";
        }
    }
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
