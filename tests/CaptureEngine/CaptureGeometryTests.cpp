#include "CaptureEngine/Coordinator/PortalTake.h"
#include "CaptureEngine/Screen/AreaCapture.h"
#include "CaptureEngine/Screen/CaptureResolution.h"
#include "CaptureEngine/Screen/WindowCapture.h"
#include "tests/CaptureEngine/GeometryPrinting.h"

#include <gtest/gtest.h>

#include <limits>

using CaptureEngine::AreaCaptureGeometry;
using CaptureEngine::AreaCaptureMapper;
using CaptureEngine::CaptureArea;
using CaptureEngine::CaptureResolution;
using CaptureEngine::WindowCaptureGeometry;
using CaptureEngine::WindowCaptureMapper;
using Platform::Display;
using Platform::DisplayLayout;
using Platform::Point;
using Platform::Rect;
using Platform::Size;

namespace {

Display display(uint32_t id, Rect frame, double scale, bool primary) {
    Display result;
    result.id = id;
    result.frame = frame;
    result.backingScale = scale;
    result.isPrimary = primary;
    return result;
}

} // namespace

TEST(CaptureResolution, FitsInside1080pWithoutEnlarging) {
    struct Case {
        CaptureResolution resolution;
        double width, height, fit;
    };
    const Case cases[] = {
        {CaptureResolution::native, 4000, 3000, 1},
        {CaptureResolution::p1080, 3840, 2160, 0.5},
        {CaptureResolution::p1080, 1280, 720, 1},
        {CaptureResolution::p1080, 1080, 1920, 0.5625}, // portrait: the box keeps its orientation
        {CaptureResolution::p1080, 4096, 1024, 0.46875},
        {CaptureResolution::p1080, 1, 5400, 0.2}, // a side of 1 takes no part
        {CaptureResolution::p1080, 9600, 0.5, 0.2},
        {CaptureResolution::p1080, 0, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.resolution.fit(c.width, c.height), c.fit) << c.width << "x" << c.height;
}

TEST(CaptureResolution, EvenDownHalvesTruncatesAndDoubles) {
    struct Case {
        double value;
        int expected;
    };
    const Case cases[] = {
        {1921, 1920}, {1920, 1920}, {3, 2},    {0.4, 2}, {2, 2},
        {721.9, 720}, {1081, 1080}, {-7.5, 2}, {0, 2},   {1e300, std::numeric_limits<int>::max() - 1}};
    for (const auto& c : cases) EXPECT_EQ(CaptureResolution::evenDown(c.value), c.expected) << c.value;
}

TEST(CaptureArea, OverlaySelectionBecomesABottomLeftArea) {
    struct Case {
        Rect screen;
        CaptureArea expected;
    };
    const Rect selection{10, 20, 300, 200};
    const Case cases[] = {
        {{0, 0, 1512, 982}, {10, 762, 300, 200}},
        {{1512, -200, 1920, 1080}, {1522, 660, 300, 200}},
    };
    for (const auto& c : cases) EXPECT_EQ(CaptureArea::fromOverlayRect(selection, c.screen), c.expected);
}

TEST(AreaCaptureMapper, MapsAnAreaToSourceRegionAndEvenOutput) {
    struct Case {
        const char* name;
        CaptureArea area;
        Rect displayFrame;
        Size pixels;
        double primaryHeight;
        CaptureResolution resolution;
        AreaCaptureGeometry expected;
    };
    const Rect laptop{0, 0, 1512, 982};
    const Rect hd{0, 0, 1920, 1080};
    const Case cases[] = {
        {"scale 2, odd point sides",
         {100, 200, 801, 451},
         laptop,
         {3024, 1964},
         982,
         CaptureResolution::native,
         {{100, 331, 801, 451}, {100, 331, 801, 451}, 1602, 902}},
        {"1080p fit of 0.6",
         {0, 0, 1500, 900},
         laptop,
         {3024, 1964},
         982,
         CaptureResolution::p1080,
         {{0, 82, 1500, 900}, {0, 82, 1500, 900}, 1800, 1080}},
        {"a fractional width loses its fraction from the right",
         {0, 0, 300.5, 100},
         hd,
         {1920, 1080},
         1080,
         CaptureResolution::native,
         {{0, 980, 300, 100}, {0, 980, 300, 100}, 300, 100}},
        {"a sliver becomes 2 wide",
         {0, 0, 0.4, 100},
         hd,
         {1920, 1080},
         1080,
         CaptureResolution::native,
         {{0, 980, 2, 100}, {0, 980, 2, 100}, 2, 100}},
        {"left of the display: source clamped, region kept",
         {-50, 100, 200, 100},
         hd,
         {1920, 1080},
         1080,
         CaptureResolution::native,
         {{0, 880, 200, 100}, {-50, 880, 200, 100}, 200, 100}},
        {"above the display: source clamped, region kept",
         {10, 1000, 200, 100},
         hd,
         {1920, 1080},
         1080,
         CaptureResolution::native,
         {{10, 0, 200, 100}, {10, -20, 200, 100}, 200, 100}},
        {"1080p never enlarges",
         {0, 0, 1280, 720},
         hd,
         {1920, 1080},
         1080,
         CaptureResolution::p1080,
         {{0, 360, 1280, 720}, {0, 360, 1280, 720}, 1280, 720}},
        {"second display below-right of the primary at scale 2",
         {2000, 0, 400, 300},
         {1920, -200, 1280, 720},
         {2560, 1440},
         1080,
         CaptureResolution::native,
         {{80, 220, 400, 300}, {2000, 780, 400, 300}, 800, 600}},
        {"a degenerate display frame counts as 1 point",
         {0, 0, 10, 10},
         {0, 0, 0, 0},
         {4, 4},
         10,
         CaptureResolution::native,
         {{0, 0, 10, 10}, {0, 0, 10, 10}, 40, 40}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AreaCaptureMapper::geometry(c.area, c.displayFrame, c.pixels, c.primaryHeight, c.resolution),
                  c.expected)
            << c.name;
    }
}

TEST(AreaCaptureMapper, LooksDisplaysUpByNumber) {
    DisplayLayout layout;
    layout.displays = {display(7, {0, 0, 1512, 982}, 2, true), display(9, {1512, -200, 1920, 1080}, 1, false)};
    EXPECT_EQ(AreaCaptureMapper::displayPixelSize(7, layout), (Size{3024, 1964}));
    EXPECT_EQ(AreaCaptureMapper::displayPixelSize(9, layout), (Size{1920, 1080}));
    EXPECT_EQ(AreaCaptureMapper::displayPixelSize(8, layout), std::nullopt);
    EXPECT_EQ(AreaCaptureMapper::nativePixelSize({1512, 982}, 2), (Size{3024, 1964}));

    EXPECT_EQ(AreaCaptureMapper::geometry({100, 200, 801, 451}, 7, CaptureResolution::native, layout),
              (AreaCaptureGeometry{{100, 331, 801, 451}, {100, 331, 801, 451}, 1602, 902}));
    // On the second display the primary height still converts: its top edge (y 880) is 102 below the primary's.
    EXPECT_EQ(AreaCaptureMapper::geometry({1600, -100, 200, 100}, 9, CaptureResolution::native, layout),
              (AreaCaptureGeometry{{88, 880, 200, 100}, {1600, 982, 200, 100}, 200, 100}));
    EXPECT_EQ(AreaCaptureMapper::geometry({0, 0, 10, 10}, 8, CaptureResolution::native, layout), std::nullopt);
}

TEST(AreaCaptureMapper, PrimaryHeightFallsBackToTheMainThenTheTargetScreen) {
    const CaptureArea area{100, 100, 200, 100};
    DisplayLayout noOrigin;
    noOrigin.displays = {display(1, {100, 100, 800, 600}, 1, false)};
    EXPECT_EQ(AreaCaptureMapper::geometry(area, 1, CaptureResolution::native, noOrigin)->telemetryRegion,
              (Rect{100, 400, 200, 100})); // the target's own height, 600

    DisplayLayout mainElsewhere;
    mainElsewhere.displays = {display(1, {100, 100, 800, 600}, 1, false), display(2, {900, 50, 800, 900}, 1, true)};
    EXPECT_EQ(AreaCaptureMapper::geometry(area, 1, CaptureResolution::native, mainElsewhere)->telemetryRegion,
              (Rect{100, 700, 200, 100})); // the main screen's height, 900
}

TEST(AreaCaptureMapper, BackingScaleOfTheScreenUnderAWindowsCentre) {
    DisplayLayout twoScreens;
    twoScreens.displays = {display(1, {0, 0, 1920, 1080}, 1, true), display(2, {1920, 0, 1280, 720}, 2, false)};
    DisplayLayout noMain;
    noMain.displays = {display(3, {100, 100, 800, 600}, 3, false)};
    struct Case {
        const char* name;
        const DisplayLayout& layout;
        Rect window; // global top-left
        double scale;
    };
    const Case cases[] = {
        {"on the primary", twoScreens, {100, 100, 400, 300}, 1},
        {"on the second screen (bottom-aligned)", twoScreens, {2000, 400, 200, 100}, 2},
        {"above the second screen: the main screen's", twoScreens, {2000, 100, 200, 100}, 1},
        {"no main screen, nothing under it", noMain, {0, 0, 10, 10}, 2},
        {"no main screen: the window's bottom edge stands in for the primary height", noMain, {200, 0, 100, 400}, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(AreaCaptureMapper::backingScale(c.window, c.layout), c.scale) << c.name;
}

TEST(WindowCaptureMapper, WindowKeepsItsTopLeftAndLosesRoundingAtTheFarEdges) {
    struct Case {
        const char* name;
        Rect frame;
        double scale;
        CaptureResolution resolution;
        WindowCaptureGeometry expected;
    };
    const Case cases[] = {
        {"wide window fitted to 1080p",
         {50, 60, 2048, 512},
         2,
         CaptureResolution::p1080,
         {{50, 60, 2048, 512}, 1920, 480}},
        {"fractional sides", {10, 20, 300.7, 201.2}, 1, CaptureResolution::native, {{10, 20, 300, 200}, 300, 200}},
        {"odd pixel sides at scale 2",
         {0, 0, 100.75, 50.25},
         2,
         CaptureResolution::native,
         {{0, 0, 100, 50}, 200, 100}},
        {"zero width counts as 1 point", {5, 5, 0, 100}, 2, CaptureResolution::native, {{5, 5, 1, 100}, 2, 200}},
        {"scale below 0.01 counts as 0.01",
         {0, 0, 1000, 1000},
         0,
         CaptureResolution::native,
         {{0, 0, 1000, 1000}, 10, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowCaptureMapper::geometry(c.frame, c.scale, c.resolution), c.expected) << c.name;
}

TEST(WindowCaptureMapper, PayloadPositionsFollowTheLiveWindowAndPinToItsEdges) {
    struct Case {
        const char* name;
        Point point;
        Rect live;
        Point expected;
    };
    const Rect region{100, 100, 300, 200};
    const Case cases[] = {
        {"inside an unchanged window", {150, 120}, region, {50, 20}},
        {"left of and above it", {20, 10}, region, {0, 0}},
        {"right of and below it: the far edges are included", {900, 900}, region, {300, 200}},
        {"window moved: relative to where it is now", {560, 330}, {500, 300, 300, 200}, {60, 30}},
        {"window grew to twice the size: scaled by 0.5", {500, 300}, {100, 100, 600, 400}, {200, 100}},
        {"grown window, pointer far outside: never beyond the region", {5000, 5000}, {100, 100, 600, 400}, {300, 200}},
        {"window shrank to half: not scaled up, pinned to its own size", {400, 400}, {100, 100, 150, 100}, {150, 100}},
        {"empty live window counts as one point", {110, 110}, {100, 100, 0, 0}, {1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowCaptureMapper::mapToPayload(c.point, c.live, region), c.expected) << c.name;
}

namespace {

Platform::Display sharedMonitorAt(double x, double y, double width, double height, double scale = 1) {
    Platform::Display display;
    display.id = 7;
    display.bounds = {x, y, width, height};
    display.backingScale = scale;
    return display;
}

// An area is the shared monitor's picture cropped: its place on the display, in the picture's pixels.
TEST(PortalTake, AnAreaIsCutFromTheSharedMonitorsPicture) {
    struct Row {
        const char* name;
        Platform::PixelRect area; // root pixels
        Platform::Display display;
        int pictureWidth, pictureHeight;
        Platform::PixelRect crop;
    };
    const Row rows[] = {
        {"same size", {100, 50, 640, 360}, sharedMonitorAt(0, 0, 1280, 720), 1280, 720, {100, 50, 640, 360}},
        {"second monitor", {1380, 50, 640, 360}, sharedMonitorAt(1280, 0, 1280, 720), 1280, 720, {100, 50, 640, 360}},
        {"shared at twice the size",
         {100, 50, 640, 360},
         sharedMonitorAt(0, 0, 1280, 720),
         2560,
         1440,
         {200, 100, 1280, 720}},
        {"past the edge is clipped",
         {1000, 600, 640, 360},
         sharedMonitorAt(0, 0, 1280, 720),
         1280,
         720,
         {1000, 600, 280, 120}},
        {"wholly outside is empty", {2000, 0, 100, 100}, sharedMonitorAt(0, 0, 1280, 720), 1280, 720, {0, 0, 0, 0}},
        {"a display without size keeps the whole picture",
         {0, 0, 10, 10},
         sharedMonitorAt(0, 0, 0, 0),
         800,
         600,
         {0, 0, 800, 600}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CaptureEngine::areaCrop(row.area, row.display, row.pictureWidth, row.pictureHeight), row.crop)
            << row.name;
    }
}

} // namespace
