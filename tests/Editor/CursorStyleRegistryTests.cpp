#include "Editor/Look/CursorStyleRegistry.h"

#include <gtest/gtest.h>

using namespace Editor;

namespace {

struct Row {
    const char* id;
    const char* title;
    CursorStyleCategory category;
    size_t renderKind; // position of the case in CursorRenderKind
    QPointF hotspotOn20x30;
    double defaultScale;
    bool supportsRecordedTypeOverride;
};

constexpr size_t arrow = 0, hand = 1, iBeam = 2, dot = 3, ring = 4, spotlight = 5;

const Row expectedRows[] = {
    {"system.white", "System White", CursorStyleCategory::system, arrow, {0, 0}, 1.0, true},
    {"system.black", "System Black", CursorStyleCategory::system, arrow, {0, 0}, 1.0, true},
    {"system.hand", "Hand", CursorStyleCategory::system, hand, {10.8, 0.6}, 1.0, false},
    {"system.ibeam", "I-Beam", CursorStyleCategory::system, iBeam, {10, 15}, 1.0, false},
    {"touch.dot", "Touch Dot", CursorStyleCategory::touch, dot, {10, 15}, 1.08, false},
    {"highlight.ring", "Highlight Ring", CursorStyleCategory::emphasis, ring, {10, 15}, 1.55, false},
    {"spotlight", "Spotlight", CursorStyleCategory::emphasis, spotlight, {10, 15}, 1.85, false},
};

} // namespace

TEST(CursorStyleRegistry, HoldsTheSevenStylesInOrder) {
    const auto& styles = CursorStyleRegistry::styles();
    ASSERT_EQ(styles.size(), std::size(expectedRows));
    for (size_t i = 0; i < styles.size(); ++i) {
        const Row& row = expectedRows[i];
        const CursorStyleDefinition& style = styles[i];
        EXPECT_EQ(style.id, row.id);
        EXPECT_EQ(style.title, row.title) << row.id;
        EXPECT_EQ(style.category, row.category) << row.id;
        EXPECT_EQ(style.renderKind.kind.index(), row.renderKind) << row.id;
        const QPointF hotspot = style.hotspot.point({20, 30});
        EXPECT_DOUBLE_EQ(hotspot.x(), row.hotspotOn20x30.x()) << row.id;
        EXPECT_DOUBLE_EQ(hotspot.y(), row.hotspotOn20x30.y()) << row.id;
        EXPECT_EQ(style.defaultScale, row.defaultScale) << row.id;
        EXPECT_EQ(style.supportsRecordedTypeOverride, row.supportsRecordedTypeOverride) << row.id;
    }
    EXPECT_EQ(&CursorStyleRegistry::styles(), &styles); // built once
}

TEST(CursorStyleRegistry, ColoursComeFromHexTextAndComponents) {
    const auto& styles = CursorStyleRegistry::styles();
    const auto& black = std::get<CursorRenderKind::Arrow>(styles[1].renderKind.kind);
    EXPECT_EQ(black.fill, (SerializableColor{31 / 255.0, 32 / 255.0, 35 / 255.0, 1}));
    EXPECT_EQ(black.stroke, (SerializableColor{1, 1, 1, 0.68}));
    EXPECT_EQ(black.shadow, (SerializableColor{0, 0, 0, 0.14}));

    const auto& touch = std::get<CursorRenderKind::Dot>(styles[4].renderKind.kind);
    EXPECT_TRUE(touch.fillsShape);
    EXPECT_EQ(touch.fill, (SerializableColor{1, 1, 1, 1}));
    EXPECT_EQ(touch.stroke, (SerializableColor{0, 0, 0, 0.54}));

    const auto& highlight = std::get<CursorRenderKind::Ring>(styles[5].renderKind.kind);
    EXPECT_EQ(highlight.stroke, (SerializableColor{1, 1, 1, 0.92}));
    EXPECT_EQ(highlight.shadow, (SerializableColor{0, 0, 0, 0.34}));

    const auto& light = std::get<CursorRenderKind::Spotlight>(styles[6].renderKind.kind);
    EXPECT_EQ(light.fill, (SerializableColor{1, 1, 1, 0.2}));
    EXPECT_EQ(light.stroke, (SerializableColor{1, 1, 1, 0.84}));
    EXPECT_EQ(light.shadow, (SerializableColor{0, 0, 0, 0.38}));
}

TEST(CursorStyleRegistry, LookupIsExact) {
    const auto& styles = CursorStyleRegistry::styles();
    EXPECT_EQ(CursorStyleRegistry::definition("system.white"), styles.front());
    EXPECT_EQ(CursorStyleRegistry::definition("spotlight"), styles.back());
    for (const char* id : {"SYSTEM.WHITE", "System.White", "system.white ", " spotlight", "", "system"})
        EXPECT_EQ(CursorStyleRegistry::definition(id), std::nullopt) << '"' << id << '"';
}

TEST(CursorStyleRegistry, CategoriesAndHotspotRules) {
    std::vector<std::string> raw;
    for (auto category : allCursorStyleCategories()) raw.push_back(rawValue(category));
    EXPECT_EQ(raw, (std::vector<std::string>{"system", "touch", "emphasis"}));

    EXPECT_EQ(CursorHotspotRule::proportional(0.54, 0.02), CursorHotspotRule::proportional(0.54, 0.02));
    EXPECT_NE(CursorHotspotRule::proportional(0.54, 0.02), CursorHotspotRule::proportional(0.54, 0.03));
    EXPECT_NE(CursorHotspotRule::center(), CursorHotspotRule::topLeft());
    EXPECT_NE(CursorHotspotRule::center(), CursorHotspotRule::proportional(0.5, 0.5));
    EXPECT_EQ(CursorHotspotRule::proportional(0.5, 0.25).point({40, 8}), QPointF(20, 2));
}
