#include "Editor/TimelinePlan/TimelineZoomCanvasTransform.h"

#include "TimelineTestSupport.h"
#include "tests/support/NonFinite.h"

#include <cmath>
#include <limits>
#include <random>

using namespace TimelineTest;
using Editor::Point;
namespace Transform = Editor::TimelineZoomCanvasTransform;
namespace Focus = Editor::TimelineZoomFocusResolver;
namespace Animator = Editor::TimelineZoomAnimator;

namespace {

using TestSupport::notANumber;

using Preset = TimelineZoomAnimationPreset;
using Easing = TimelineZoomEasing;

TimelineZoomRegion presetZoom(double start, double end, double depth, int number = 1,
                              Preset preset = Preset::balanced) {
    TimelineZoomRegion region;
    region.id = id(number);
    region.span = {start, end};
    region.depth = depth;
    region.animationPreset = preset;
    return region;
}

TimelineEditSnapshot withZooms(std::vector<TimelineZoomRegion> zooms, std::vector<TimelineClip> clips = {}) {
    TimelineEditSnapshot edits;
    edits.zoomRegions = std::move(zooms);
    if (!clips.empty()) edits.clipList = SharedList<TimelineClip>(std::move(clips));
    return edits;
}

// A pointer track 100 × 100 whose samples sit at (x, y) from the given millisecond on.
CursorTelemetryTrack track(std::vector<std::tuple<int64_t, int64_t, int64_t>> samples) {
    Platform::CursorTelemetryPayload payload;
    payload.width = 100;
    payload.height = 100;
    for (auto [ms, x, y] : samples) payload.samples.push_back({x, y, ms, "arrow"});
    return CursorTelemetryTrack(payload);
}

void expectEffect(const std::optional<TimelineZoomEffect>& effect, std::optional<double> scale, double time) {
    ASSERT_EQ(effect.has_value(), scale.has_value()) << "at " << time;
    if (effect) {
        EXPECT_NEAR(effect->scale, *scale, 1e-9) << "at " << time;
    }
}

TEST(TimelineZoomAnimation, EasingCurves) {
    struct Case {
        Easing easing;
        double progress, value;
    };
    for (auto [easing, progress, value] : {Case{Easing::smoothstep, 0.25, 0.15625},
                                           {Easing::smoothstep, 0.5, 0.5},
                                           {Easing::easeOut, 0.25, 0.578125},
                                           {Easing::easeOut, 0.5, 0.875},
                                           {Easing::easeInOut, 0.25, 0.0625},
                                           {Easing::easeInOut, 0.75, 0.9375},
                                           {Easing::easeInOut, 0.5, 0.5}}) {
        EXPECT_DOUBLE_EQ(Editor::value(easing, progress), value) << rawValue(easing) << " " << progress;
    }
    for (Easing easing : allCases<Easing>()) {
        EXPECT_EQ(Editor::value(easing, -1), 0) << rawValue(easing);
        EXPECT_EQ(Editor::value(easing, 0), 0) << rawValue(easing);
        EXPECT_EQ(Editor::value(easing, 1), 1) << rawValue(easing);
        EXPECT_EQ(Editor::value(easing, 2), 1) << rawValue(easing);
        EXPECT_EQ(Editor::value(easing, notANumber), 0) << rawValue(easing);
    }
}

TEST(TimelineZoomAnimation, PresetsAndResolvedConfigurations) {
    EXPECT_EQ(fromRawValue<Preset>("cinematic"), Preset::cinematic);
    EXPECT_EQ(fromRawValue<Preset>("Cinematic"), std::nullopt);
    for (Preset preset : allCases<Preset>()) {
        const auto& config = Editor::configuration(preset);
        EXPECT_EQ(config.followsCursor, preset == Preset::guided) << rawValue(preset);
        bool narrow = config.focusMin == 0.12 && config.focusMax == 0.88;
        EXPECT_EQ(narrow, preset == Preset::subtle) << rawValue(preset);
        if (!narrow) {
            EXPECT_EQ(config.focusMin, 0.08);
            EXPECT_EQ(config.focusMax, 0.92);
        }
    }
    const auto& balanced = Editor::configuration(Preset::balanced);
    EXPECT_EQ(balanced, (TimelineZoomAnimationConfiguration{1.75, 0.25, 1.35, 0.9, 0.2, 0.1, 0.45, 0.45, 0.35,
                                                            Easing::smoothstep, false, 0.25, 0.08, 0.92}));
    EXPECT_EQ(Editor::configuration(Preset::snappy).easing, Easing::easeOut);
    EXPECT_EQ(Editor::configuration(Preset::cinematic).easing, Easing::easeInOut);
    EXPECT_EQ(Editor::configuration(Preset::cinematic).zoomOutDuration, 0.62);

    struct Case {
        std::optional<double> softness;
        double ramp;
    };
    for (auto [softness, ramp] :
         {Case{0.0, 0.12}, {1.0, 0.8}, {0.5, 0.46}, {-1.0, 0.12}, {2.0, 0.8}, {notANumber, 0.12}}) {
        TimelineZoomRegion region = presetZoom(0, 1, 2, 1, Preset::cinematic);
        region.softness = softness;
        auto config = Editor::resolvedConfiguration(region);
        EXPECT_NEAR(config.zoomInDuration, ramp, 1e-12) << *softness;
        EXPECT_NEAR(config.zoomOutDuration, ramp, 1e-12) << *softness;
        EXPECT_EQ(config.depth, 1.95);
    }
    TimelineZoomRegion region = presetZoom(0, 1, 2, 1, Preset::guided);
    region.easing = Easing::easeOut;
    region.followsCursor = false;
    auto config = Editor::resolvedConfiguration(region);
    EXPECT_EQ(config.easing, Easing::easeOut);
    EXPECT_FALSE(config.followsCursor);
    EXPECT_EQ(config.zoomInDuration, 0.42);
}

TEST(TimelineZoomAnimation, ProgressRampsAreCappedAtFortyPercent) {
    const auto balanced = Editor::configuration(Preset::balanced);
    TimelineZoomRegion soft = presetZoom(0, 1, 2);
    soft.softness = 1;
    const auto softConfig = Editor::resolvedConfiguration(soft);
    struct Case {
        TimelineSpan span;
        const TimelineZoomAnimationConfiguration& config;
        double time, progress;
    };
    for (const auto& c : std::vector<Case>{
             {{10, 12}, balanced, 9.9, 0},
             {{10, 12}, balanced, 10.225, 0.5},
             {{10, 12}, balanced, 11, 1},
             {{10, 12}, balanced, 11.825, 0.5},
             {{10, 12}, balanced, 12, 0},
             {{5, 6}, balanced, 5.2, 0.5},   // ramp in capped to 0.4 s
             {{5, 6}, balanced, 5.825, 0.5}, // ramp out 0.35 s
             {{0, 1}, softConfig, 0.2, 0.5}, // softness 1: 0.8 s capped to 0.4 s
             {{0, 1}, softConfig, 0.8, 0.5},
             {{3, 3}, balanced, 3, 0},
             {{0, 1}, balanced, notANumber, 0},
         }) {
        EXPECT_NEAR(Animator::animationProgress(c.span, c.config, c.time), c.progress, 1e-12)
            << c.span.start << "–" << c.span.end << " at " << c.time;
    }
}

TEST(TimelineZoomFocus, FollowingThePointerOutsideTheDeadZone) {
    TimelineZoomRegion guided = presetZoom(0, 10, 2, 1, Preset::guided);
    struct Case {
        int64_t pointerX;
        double depth;
        double focusX;
    };
    for (auto [pointerX, depth, focusX] : {Case{60, 2, 0.5},
                                           {70, 2, 0.7},
                                           {97, 2, 0.92},
                                           {30, 2, 0.3},
                                           {63, 2, 0.63},       // just past the dead zone at full zoom…
                                           {70, 1.2, 0.5},      // …and a wider window while ramping in
                                           {100, 0.5, 0.92}}) { // a depth below 1 counts as 1
        auto pointer = track({{0, pointerX, 50}});
        Point focus = Focus::focus(guided, 5, depth, &pointer);
        EXPECT_NEAR(focus.x, focusX, 1e-12) << pointerX << " at depth " << depth;
        EXPECT_NEAR(focus.y, 0.5, 1e-12);
    }
    Platform::CursorTelemetryPayload wide;
    wide.width = 1000;
    wide.height = 1000;
    wide.samples = {{375, 500, 0, "arrow"}};
    CursorTelemetryTrack exactEdge(wide);
    EXPECT_EQ(Focus::focus(guided, 5, 2, &exactEdge).x, 0.5); // exactly on the dead zone's edge stays
}

TEST(TimelineZoomFocus, ThePointerIsReadWithinTheZoomsHold) {
    // Guided zoom over 2–10: the zoom-out ramp (0.5 s) begins at 9.5.
    TimelineZoomRegion guided = presetZoom(2, 10, 2, 1, Preset::guided);
    auto pointer = track({{0, 90, 50}, {2000, 10, 50}, {5000, 80, 50}, {9500, 20, 50}, {9800, 90, 50}});
    struct Case {
        double time, focusX;
    };
    for (auto [time, focusX] : {Case{0, 0.1}, {2, 0.1}, {6, 0.8}, {9.5, 0.2}, {9.9, 0.2}, {20, 0.2}}) {
        EXPECT_NEAR(Focus::focus(guided, time, 2, &pointer).x, focusX, 1e-12) << time;
    }
    Point fixed = Focus::focus(guided, notANumber, 2, &pointer);
    EXPECT_EQ(fixed, (Point{0.5, 0.5}));

    // Not following, no track or an empty track: the fixed point, held within the preset's focus limits.
    TimelineZoomRegion subtle = presetZoom(0, 10, 2, 1, Preset::subtle);
    subtle.focusX = 0.95;
    subtle.focusY = 0.02;
    auto empty = track({});
    for (const CursorTelemetryTrack* given : std::vector<const CursorTelemetryTrack*>{&pointer, &empty, nullptr}) {
        EXPECT_EQ(Focus::focus(subtle, 5, 2, given), (Point{0.88, 0.12}));
    }
    TimelineZoomRegion stopped = guided;
    stopped.followsCursor = false;
    EXPECT_EQ(Focus::focus(stopped, 6, 2, &pointer), (Point{0.5, 0.5}));
    EXPECT_EQ(Focus::focus(guided, 6, 2, &empty), (Point{0.5, 0.5}));
}

TEST(TimelineZoomCanvasTransform, ScaleOverOneZoom) {
    struct Case {
        const char* name;
        TimelineEditSnapshot edits;
        double duration;
        std::vector<std::pair<double, std::optional<double>>> scales;
    };
    TimelineEditSnapshot atSpeed2 = withZooms({presetZoom(10, 12, 1.75)}, {clip(0, 30, 2)});
    TimelineEditSnapshot shallow = withZooms({presetZoom(10, 12, 0.5)});
    TimelineEditSnapshot cutOut = withZooms({presetZoom(10, 12, 1.75)}, {clip(0, 9), clip(13, 30)});
    TimelineEditSnapshot cutInside = withZooms({presetZoom(10, 12, 1.75)}, {clip(0, 11), clip(11.5, 30)});
    for (const auto& c : std::vector<Case>{
             {"balanced at speed 1",
              withZooms({presetZoom(10, 12, 1.75)}),
              30,
              {{9.99, std::nullopt},
               {10, 1},
               {10.225, 1.375},
               {10.45, 1.75},
               {11.65, 1.75},
               {11.825, 1.375},
               {12, std::nullopt},
               {notANumber, std::nullopt}}},
             {"at speed 2 the piece is 5–6", atSpeed2, 30, {{5, 1}, {5.2, 1.375}, {5.5, 1.75}, {5.825, 1.375}}},
             {"a depth below 1 is 1", shallow, 30, {{11, 1}}},
             {"cut out whole", cutOut, 30, {{9.5, std::nullopt}, {10, std::nullopt}}},
             // 10–11 plays at 10–11 and 11.5–12 at 11–11.5: two pieces, each easing in and out.
             {"a cut inside makes two pieces", cutInside, 30, {{10.825, 1.375}, {11, 1}, {11.1, 1.375}}},
             {"no zooms", TimelineEditSnapshot{}, 30, {{5, std::nullopt}}},
         }) {
        SCOPED_TRACE(c.name);
        auto plan = TimelineExportEditPlan::build(c.duration, c.edits);
        for (auto [time, scale] : c.scales)
            expectEffect(Transform::activeEffect(c.edits, plan, time, nullptr), scale, time);
    }
    auto edits = withZooms({presetZoom(10, 12, 1.75)});
    edits.zoomRegions.edit()[0].focusX = 0.3;
    auto effect = Transform::activeEffect(edits, TimelineExportEditPlan::build(30, edits), 11, nullptr);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->focus, (Point{0.3, 0.5}));
}

TEST(TimelineZoomCanvasTransform, HandOverBetweenTouchingZooms) {
    TimelineZoomRegion a = presetZoom(2, 4, 1.5, 1);
    a.focusX = 0.2;
    TimelineZoomRegion b = presetZoom(4, 6, 2.0, 2);
    b.focusX = 0.8;
    struct Case {
        double time, scale, focusX;
    };
    auto check = [](const TimelineEditSnapshot& edits, const std::vector<Case>& cases) {
        auto plan = TimelineExportEditPlan::build(30, edits);
        for (auto [time, scale, focusX] : cases) {
            auto effect = Transform::activeEffect(edits, plan, time, nullptr);
            ASSERT_TRUE(effect) << time;
            EXPECT_NEAR(effect->scale, scale, 1e-9) << time;
            EXPECT_NEAR(effect->focus.x, focusX, 1e-9) << time;
        }
    };
    // A does not ramp out into B; B starts from A's depth and focus and eases to its own.
    check(withZooms({b, a}), {{3.9, 1.5, 0.2}, {4, 1.5, 0.2}, {4.225, 1.75, 0.5}, {5, 2, 0.8}, {5.825, 1.5, 0.8}});

    // Overlapping zooms: the later start is in force.
    TimelineZoomRegion late = presetZoom(3, 5, 3.0, 3);
    check(withZooms({late, a}), {{2.5, 1.5, 0.2}, {3.5, 3, 0.5}});

    // Pieces of one zoom are no neighbours: across a segment edge (a camera clip edge at 5) it ramps out and in.
    TimelineEditSnapshot edits = withZooms({presetZoom(4, 6, 2.0, 2)});
    edits.cameraClips = {TimelineCameraClip{id(9), {5, 30}, {}}};
    check(edits, {{4.825, 1.5, 0.5}, {5, 1, 0.5}});
}

TEST(TimelineZoomCanvasTransform, ZoomsPlayOnTheirOwnSourceOnly) {
    TimelineZoomRegion onB = presetZoom(1, 3, 2.0, 1);
    onB.source = "B";
    TimelineClip fromB = clip(0, 4);
    fromB.source = "B";
    TimelineEditSnapshot edits = withZooms({onB}, {clip(0, 4), fromB});
    auto plan = TimelineExportEditPlan::build(10, edits);
    expectEffect(Transform::activeEffect(edits, plan, 2, nullptr), std::nullopt, 2);
    expectEffect(Transform::activeEffect(edits, plan, 6, nullptr), 2, 6);
    expectEffect(Transform::activeEffect(edits, plan.pieces("B"), 6, nullptr), 2, 6);
}

// The transform as first described: every piece of every zoom in start order, then a scan from the end.
std::optional<TimelineZoomEffect> referenceEffect(const TimelineEditSnapshot& edits, const TimelineExportEditPlan& plan,
                                                  double t) {
    if (!std::isfinite(t)) return std::nullopt;
    std::vector<TimelineZoomRegion> zooms = edits.zoomRegions;
    std::stable_sort(zooms.begin(), zooms.end(), [](auto& x, auto& y) { return x.span.start < y.span.start; });
    struct Piece {
        TimelineZoomRegion zoom;
        double a, b;
    };
    std::vector<Piece> pieces;
    for (const auto& z : zooms) {
        if (!(z.span.end > z.span.start)) continue;
        for (const auto& s : plan.segments) {
            if (s.source != z.source) continue;
            double lo = std::max(z.span.start, s.sourceStart), hi = std::min(z.span.end, s.sourceEnd);
            if (!(hi - lo > 0.001)) continue;
            double a = s.outputStart + (lo - s.sourceStart) / s.rate(),
                   b = s.outputStart + (hi - s.sourceStart) / s.rate();
            if (b - a > 0.001) pieces.push_back({z, a, b});
        }
    }
    auto active = std::find_if(pieces.rbegin(), pieces.rend(), [&](auto& p) { return p.a <= t && t < p.b; });
    if (active == pieces.rend()) return std::nullopt;
    const TimelineZoomRegion* previous = nullptr;
    bool next = false;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (it->zoom.id == active->zoom.id) continue;
        if (!previous && std::abs(it->b - active->a) < 0.002) previous = &it->zoom;
        if (std::abs(it->a - active->b) < 0.002) next = true;
    }
    auto config = Editor::resolvedConfiguration(active->zoom);
    double focusTime = plan.sourceTime(t).value_or(t);
    double target = std::max(active->zoom.depth, 1.0);
    double rin = std::min(0.4 * (active->b - active->a), config.zoomInDuration);
    double rout = std::min(0.4 * (active->b - active->a), config.zoomOutDuration);
    if (previous && rin > 0 && t < active->a + rin) {
        double p = Editor::value(config.easing, (t - active->a) / rin);
        double pd = std::max(previous->depth, 1.0);
        double scale = pd + p * (target - pd);
        Point f0 = Focus::focus(*previous, focusTime, pd, nullptr);
        Point f1 = Focus::focus(active->zoom, focusTime, scale, nullptr);
        return TimelineZoomEffect{scale, {f0.x + p * (f1.x - f0.x), f0.y + p * (f1.y - f0.y)}};
    }
    double progress =
        next && t > active->b - rout ? 1.0 : Animator::animationProgress({active->a, active->b}, config, t);
    double scale = 1 + (target - 1) * progress;
    return TimelineZoomEffect{scale, Focus::focus(active->zoom, focusTime, scale, nullptr)};
}

TEST(TimelineZoomCanvasTransform, AgreesWithTheWholeScanOnRandomTimelines) {
    std::mt19937 random(20240131);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        std::vector<TimelineClip> clips;
        for (int i = 0; i < 8; ++i) {
            double start = std::round(uniform(0, 50) * 4) / 4; // quarter seconds, so edges often meet exactly
            TimelineClip c = clip(start, start + std::round(uniform(0.25, 8) * 4) / 4, i % 3 ? 1 : 2);
            if (i % 4 == 3) c.source = "B";
            clips.push_back(c);
        }
        std::vector<TimelineZoomRegion> zooms;
        for (int i = 0; i < 12; ++i) {
            double start = std::round(uniform(0, 55) * 4) / 4;
            TimelineZoomRegion z = presetZoom(start, start + std::round(uniform(0.25, 5) * 4) / 4, uniform(0.8, 3),
                                              i + 1, allCases<Preset>()[std::size_t(i) % 5]);
            z.followsCursor = false;
            if (i % 5 == 4) z.source = "B";
            zooms.push_back(z);
        }
        TimelineEditSnapshot edits = withZooms(zooms, clips);
        auto plan = TimelineExportEditPlan::build(60, edits);
        for (double t = -0.5; t < plan.outputDuration + 0.5; t += 0.0625) {
            auto expected = referenceEffect(edits, plan, t);
            auto effect = Transform::activeEffect(edits, plan, t, nullptr);
            ASSERT_EQ(effect.has_value(), expected.has_value()) << t;
            if (effect) {
                EXPECT_EQ(*effect, *expected) << t;
            }
        }
    }
}

} // namespace
