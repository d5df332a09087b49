#include "app/Overlays/AreaSelectionModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using App::AreaSelectionModel;
using App::SelectionHandle;
using Platform::Point;
using Platform::Rect;
using Platform::Size;

namespace {

using Step = std::function<void(AreaSelectionModel&)>;

Step draw(Point from, Point to) {
    return [=](AreaSelectionModel& m) {
        m.updateDraw(from, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        m.updateDraw(from, to);
        m.endDraw();
    };
}
Step drawOpen(Point from, Point to) {
    return [=](AreaSelectionModel& m) { m.updateDraw(from, to); };
}
Step moveBy(Size t) {
    return [=](AreaSelectionModel& m) {
        m.move({t.width / 3, t.height / 3});
        m.move(t);
        m.endAdjusting();
    };
}
Step resizeBy(SelectionHandle h, Size t) {
    return [=](AreaSelectionModel& m) {
        m.resize(h, {t.width / 2, t.height / 2});
        m.resize(h, t);
        m.endAdjusting();
    };
}
Step nudge(double dx, double dy) {
    return [=](AreaSelectionModel& m) { m.nudge(dx, dy); };
}

// The rules that hold after every step, whatever the step.
void expectInvariants(const AreaSelectionModel& m, const std::string& name) {
    if (m.isCommitted()) {
        ASSERT_TRUE(m.rect()) << name;
        EXPECT_FALSE(m.isDrawing()) << name;
        const Rect r = *m.rect();
        EXPECT_GE(r.x, 0) << name;
        EXPECT_GE(r.y, 0) << name;
        EXPECT_LE(r.maxX(), m.viewSize().width) << name;
        EXPECT_LE(r.maxY(), m.viewSize().height) << name;
        EXPECT_TRUE(m.canConfirm()) << name;
    }
}

} // namespace

TEST(AreaSelectionModel, FollowsTheGeometryRules) {
    struct Case {
        std::string name;
        std::vector<Step> steps;
        std::optional<Rect> rect;
        bool committed;
    };
    const Step select = draw({100, 100}, {300, 200});
    const Case cases[] = {
        {"draw backwards, while drawing", {drawOpen({500, 400}, {300, 250})}, Rect{300, 250, 200, 150}, false},
        {"draw backwards", {draw({500, 400}, {300, 250})}, Rect{300, 250, 200, 150}, true},
        {"draw 15 wide", {draw({10, 10}, {25, 100})}, std::nullopt, false},
        {"draw 15 high", {draw({10, 10}, {100, 25})}, std::nullopt, false},
        {"draw exactly the minimum", {draw({10, 10}, {26, 26})}, Rect{10, 10, 16, 16}, true},
        {"draw past the screen's edge", {draw({1400, 800}, {1600, 1000})}, Rect{1400, 800, 40, 100}, true},
        {"draw past the top-left corner", {draw({50, 60}, {-300, -300})}, Rect{0, 0, 50, 60}, true},
        {"redraw drops the old selection", {select, drawOpen({700, 700}, {710, 702})}, Rect{700, 700, 10, 2}, false},
        {"move", {select, moveBy({-20, 30})}, Rect{80, 130, 200, 100}, true},
        {"move past the top-left", {draw({10, 10}, {210, 110}), moveBy({-50, -50})}, Rect{0, 0, 200, 100}, true},
        {"move past the bottom-right",
         {draw({1200, 780}, {1400, 880}), moveBy({100, 100})},
         Rect{1240, 800, 200, 100},
         true},
        {"a full-screen selection does not move",
         {draw({0, 0}, {1440, 900}), moveBy({30, 30})},
         Rect{0, 0, 1440, 900},
         true},
        {"moves are measured from the anchor",
         {select,
          [](AreaSelectionModel& m) {
              m.move({-500, 0});
              m.move({-90, 0});
              m.endAdjusting();
          }},
         Rect{10, 100, 200, 100},
         true},
        {"top-left handle", {select, resizeBy(SelectionHandle::topLeft, {20, 30})}, Rect{120, 130, 180, 70}, true},
        {"bottom-right handle",
         {select, resizeBy(SelectionHandle::bottomRight, {40, 10})},
         Rect{100, 100, 240, 110},
         true},
        {"flip through the left edge",
         {select, resizeBy(SelectionHandle::right, {-250, 0})},
         Rect{50, 100, 50, 100},
         true},
        {"flip through the top edge",
         {select, resizeBy(SelectionHandle::bottom, {0, -130})},
         Rect{100, 70, 200, 30},
         true},
        {"minimum width", {select, resizeBy(SelectionHandle::right, {-195, 0})}, Rect{100, 100, 16, 100}, true},
        {"minimum height", {select, resizeBy(SelectionHandle::top, {0, 99})}, Rect{100, 199, 200, 16}, true},
        {"bottom handle past the screen",
         {select, resizeBy(SelectionHandle::bottom, {0, 5000})},
         Rect{100, 100, 200, 800},
         true},
        {"left handle past the screen",
         {select, resizeBy(SelectionHandle::left, {-5000, 0})},
         Rect{0, 100, 300, 100},
         true},
        // Flipped past the left edge, the cut leaves nothing; the minimum comes back inside the screen.
        {"flip past the screen's edge keeps the minimum",
         {draw({0, 100}, {200, 200}), resizeBy(SelectionHandle::right, {-250, 0})},
         Rect{0, 100, 16, 100},
         true},
        {"flip past the far edge keeps the minimum",
         {draw({1340, 100}, {1440, 200}), resizeBy(SelectionHandle::left, {200, 0})},
         Rect{1424, 100, 16, 100},
         true},
        {"nudge", {select, nudge(1, 0), nudge(1, 0)}, Rect{102, 100, 200, 100}, true},
        {"nudge with Shift's step", {select, nudge(10, 0), nudge(0, -10)}, Rect{110, 90, 200, 100}, true},
        {"nudge stops at the right edge",
         {draw({1430, 0}, {1239, 100}), nudge(10, 0), nudge(10, 0)},
         Rect{1249, 0, 191, 100},
         true},
        {"nudge stops at the top", {select, nudge(0, -150)}, Rect{100, 0, 200, 100}, true},
        {"no move while drawing", {drawOpen({10, 10}, {50, 50}), moveBy({5, 5})}, Rect{10, 10, 40, 40}, false},
        {"no resize while drawing",
         {drawOpen({10, 10}, {50, 50}), resizeBy(SelectionHandle::right, {5, 5})},
         Rect{10, 10, 40, 40},
         false},
        {"no nudge without a selection", {nudge(5, 5)}, std::nullopt, false},
        {"reset", {select, [](AreaSelectionModel& m) { m.reset(); }}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        AreaSelectionModel model({1440, 0, 1440, 900}, 7);
        for (const Step& step : c.steps) {
            step(model);
            expectInvariants(model, c.name);
        }
        EXPECT_EQ(model.rect(), c.rect) << c.name;
        EXPECT_EQ(model.isCommitted(), c.committed) << c.name;
    }
}

TEST(AreaSelectionModel, AnnouncesEachDrawingOnceAndEveryChange) {
    AreaSelectionModel model({0, 0, 1440, 900}, 1);
    int began = 0, changes = 0;
    model.onSelectionBegan = [&] { ++began; };
    model.onChanged = [&] { ++changes; };
    for (int i = 0; i < 5; ++i) model.updateDraw({10, 10}, {20.0 + i * 10, 40});
    model.endDraw();
    EXPECT_EQ(began, 1);
    EXPECT_EQ(changes, 6);
    model.updateDraw({100, 100}, {300, 300});
    model.endDraw();
    EXPECT_EQ(began, 2);
}

TEST(AreaSelectionModel, HandlesSitOnTheEdgesInDrawingOrder) {
    const Rect r{10, 20, 100, 50};
    const Point expected[] = {{10, 20}, {60, 20}, {110, 20}, {110, 45}, {110, 70}, {60, 70}, {10, 70}, {10, 45}};
    for (size_t i = 0; i < App::allSelectionHandles.size(); ++i)
        EXPECT_EQ(App::handleCenter(App::allSelectionHandles[i], r), expected[i]) << i;
}

TEST(AreaSelectionModel, AScreenSmallerThanTheMinimumCannotBeConfirmed) {
    AreaSelectionModel model({0, 0, 12, 900}, 1);
    model.updateDraw({0, 0}, {12, 100});
    model.endDraw();
    EXPECT_FALSE(model.canConfirm());
}
