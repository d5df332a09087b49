#include "Platform/x11/X11Displays.h"

#include <gtest/gtest.h>

using Platform::DisplayLayout;
using Platform::Rect;
using Platform::X11Displays;
using Platform::X11Monitor;

namespace {

struct ExpectedDisplay {
    uint32_t id;
    Rect frame;  // global bottom-left
    Rect bounds; // global top-left
    bool isPrimary;
};

void expectDisplays(const DisplayLayout& layout, const std::vector<ExpectedDisplay>& expected) {
    ASSERT_EQ(layout.displays.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("display " + std::to_string(i));
        EXPECT_EQ(layout.displays[i].id, expected[i].id);
        EXPECT_EQ(layout.displays[i].frame, expected[i].frame);
        EXPECT_EQ(layout.displays[i].bounds, expected[i].bounds);
        EXPECT_EQ(layout.displays[i].isPrimary, expected[i].isPrimary);
    }
}

} // namespace

TEST(X11Displays, GlobalSpacesStartAtThePrimaryMonitorNotAtTheRoot) {
    struct Case {
        const char* name;
        std::vector<X11Monitor> monitors;
        double scale;
        std::vector<ExpectedDisplay> expected;
    };
    const Case cases[] = {
        {"one monitor",
         {{300, "screen", 0, 0, 1920, 1080, true}},
         1,
         {{300, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true}}},
        {"primary right of a lower monitor, listed second",
         {{301, "left", 0, 200, 1920, 1080, false}, {302, "right", 1920, 0, 1920, 1080, true}},
         1,
         {{302, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true},
          {301, {-1920, -200, 1920, 1080}, {-1920, 200, 1920, 1080}, false}}},
        {"a taller monitor above the primary",
         {{303, "top", 0, 0, 2560, 1440, false}, {304, "bottom", 0, 1440, 1920, 1080, true}},
         1,
         {{304, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true},
          {303, {0, 1080, 2560, 1440}, {0, -1440, 2560, 1440}, false}}},
        {"scale 2: points are half the pixels",
         {{305, "a", 0, 0, 3840, 2160, true}, {306, "b", 3840, 0, 2560, 1440, false}},
         2,
         {{305, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true},
          {306, {1920, 360, 1280, 720}, {1920, 0, 1280, 720}, false}}},
        {"no monitor marked primary: the first one is",
         {{307, "a", 100, 50, 800, 600, false}, {308, "b", 900, 50, 800, 600, false}},
         1,
         {{307, {0, 0, 800, 600}, {0, 0, 800, 600}, true}, {308, {800, 0, 800, 600}, {800, 0, 800, 600}, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectDisplays(X11Displays::layout(c.monitors, c.scale), c.expected);
    }
    EXPECT_TRUE(X11Displays::layout({}, 1).displays.empty());
}

TEST(X11Displays, RootPixelsMapToGlobalPointsAndBack) {
    auto layout =
        X11Displays::layout({{1, "left", 0, 0, 1000, 800, false}, {2, "main", 1000, 100, 2000, 1000, true}}, 2);
    EXPECT_EQ(layout.globalPoint(1000, 100), (Platform::Point{0, 0}));
    EXPECT_EQ(layout.globalPoint(0, 0), (Platform::Point{-500, -50}));
    EXPECT_EQ(layout.globalRect(1200, 300, 400, 200), (Rect{100, 100, 200, 100}));
    EXPECT_EQ(layout.rootPoint({-500, -50}), (Platform::Point{0, 0}));
    EXPECT_EQ(layout.mainDisplay()->id, 2u);
    EXPECT_EQ(layout.display(1)->name, "left");
    EXPECT_EQ(layout.display(9), nullptr);
}

TEST(X11Displays, BackingScaleComesFromXftDpi) {
    struct Case {
        const char* resources;
        double scale;
    };
    const Case cases[] = {
        {"", 1},
        {"Xft.dpi:\t96\n", 1},
        {"Xcursor.size:\t24\nXft.dpi:\t192\nXft.antialias:\t1\n", 2},
        {"Xft.dpi: 144", 1.5},
        {"Xft.dpi:\tabc\n", 1},
        {"Xft.dpi:\t0\n", 1},
        {"Xft.dpi:\t-96\n", 1},
        {"Xft.dpix:\t192\n", 1},
        {"*Xft.dpi:\t192\n", 1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(X11Displays::backingScale(c.resources), c.scale) << c.resources;
}

TEST(X11DisplaysEnv, ListsTheTestDisplayAsOnePrimaryScreen) {
    auto first = X11Displays::current();
    ASSERT_EQ(first.displays.size(), 1u);
    const auto& display = first.displays[0];
    EXPECT_NE(display.id, 0u);
    EXPECT_TRUE(display.isPrimary);
    EXPECT_EQ(display.frame, (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(display.bounds, (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(display.backingScale, 1);
    // openbox publishes the work area; nothing on the test desktop reserves an edge.
    EXPECT_EQ(first.workArea, (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(X11Displays::current(), first); // ids and frames stay the same from one read to the next
}

TEST(X11Displays, TheWorkAreaOfTheCurrentDesktopCutsEachDisplay) {
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        std::optional<uint32_t> desktop;
        std::optional<Rect> area; // root pixels
    };
    const Case cases[] = {
        {"one desktop", {0, 0, 1920, 1050}, std::nullopt, Rect{0, 0, 1920, 1050}},
        {"the current of two", {0, 0, 1920, 1050, 0, 30, 1920, 1050}, 1, Rect{0, 30, 1920, 1050}},
        {"a desktop without an entry", {0, 0, 1920, 1050}, 3, std::nullopt},
        {"a cut entry", {0, 0, 1920}, std::nullopt, std::nullopt},
        {"an empty entry", {0, 0, 0, 1050}, std::nullopt, std::nullopt},
        {"no property", {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto area = X11Displays::workArea(c.words, c.desktop);
        ASSERT_EQ(area.has_value(), c.area.has_value());
        if (area) {
            EXPECT_EQ((Rect{double(area->x), double(area->y), double(area->width), double(area->height)}), *c.area);
        }
    }

    // A panel 40 pixels high along the bottom of the primary display, a second display beside it untouched by it.
    auto layout = X11Displays::layout({{1, "main", 0, 0, 1512, 982, true}, {2, "side", 1512, 0, 1000, 800, false}}, 1);
    EXPECT_EQ(layout.visibleBounds(layout.displays[0]), (Rect{0, 0, 1512, 982}));
    layout.workArea = Rect{0, 0, 2512, 957};
    EXPECT_EQ(layout.visibleBounds(layout.displays[0]), (Rect{0, 0, 1512, 957}));
    EXPECT_EQ(layout.visibleBounds(layout.displays[1]), (Rect{1512, 0, 1000, 800}));
    layout.workArea = Rect{3000, 0, 10, 10}; // leaves nothing of either: the whole bounds
    EXPECT_EQ(layout.visibleBounds(layout.displays[1]), (Rect{1512, 0, 1000, 800}));
}
