// Timeline drags without a display: each turns pointer positions into a preview and, on release, into exactly
// one call of the timeline's actions with the edit's arguments (clamped where the edit would stop).

#include "app/Editor/Timeline/TimelineGesture.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using App::EditorTimelineActions;
using App::TimelineGesture;
using App::TimelineScale;

namespace {

// 20 points a second: the lane starts at x 100 and shows 30 s over 600 points.
const TimelineScale laneScale{100, 600, 0, 30};
const QUuid zoomID = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000a}"));
const QUuid audioID = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000b}"));

std::string number(double value) { return QString::number(value, 'f', 3).toStdString(); }
std::string idName(const QUuid& id) { return id == zoomID ? "zoom" : id == audioID ? "audio" : "?"; }

// Actions that write each call down.
EditorTimelineActions recorder(std::vector<std::string>& calls) {
    EditorTimelineActions actions;
    actions.trimClip = [&calls](int index, bool leading, double time) {
        calls.push_back("trimClip " + std::to_string(index) + (leading ? " leading " : " trailing ") + number(time));
    };
    actions.moveClip = [&calls](int index, int toIndex) {
        calls.push_back("moveClip " + std::to_string(index) + " " + std::to_string(toIndex));
    };
    actions.setZoomSpan = [&calls](const QUuid& id, double start, double end) {
        calls.push_back("setZoomSpan " + idName(id) + " " + number(start) + " " + number(end));
    };
    actions.trimAudioClip = [&calls](const QUuid& id, bool leading, double time) {
        calls.push_back("trimAudioClip " + idName(id) + (leading ? " leading " : " trailing ") + number(time));
    };
    actions.moveAudioClip = [&calls](const QUuid& id, double start) {
        calls.push_back("moveAudioClip " + idName(id) + " " + number(start));
    };
    actions.scrollTo = [&calls](double start) { calls.push_back("scrollTo " + number(start)); };
    actions.seek = [&calls](double) { calls.push_back("seek"); };
    actions.selectClip = [&calls](int) { calls.push_back("selectClip"); };
    return actions;
}

using Span = TimelineGesture::Span;
using Part = TimelineGesture::ZoomDrag::Part;
constexpr double frame = 1.0 / 30;
const std::vector<Span> threeClips{{0, 10}, {10, 20}, {20, 30}};

} // namespace

TEST(TimelineGesture, EachDragEndsInOneCallWithTheEditsArguments) {
    struct Case {
        const char* name;
        std::function<TimelineGesture()> make; // pressed at x 400
        std::vector<double> path;              // pointer positions before the release
        double releaseX;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"trailing edge trimmed 5 s in",
         [] {
             return TimelineGesture::trimClip(1, false, {10, 20}, frame, laneScale, 400);
         },
         {390, 350},
         300,
         {"trimClip 1 trailing 15.000"}},
        {"leading edge stops a frame before the other edge",
         [] {
             return TimelineGesture::trimClip(1, true, {10, 20}, frame, laneScale, 400);
         },
         {600},
         800,
         {"trimClip 1 leading 19.967"}},
        {"leading edge stops where its source begins",
         [] {
             return TimelineGesture::trimClip(1, true, {10, 20, 2.0, 0.0}, frame, laneScale, 400);
         },
         {},
         200,
         {"trimClip 1 leading 8.000"}},
        {"leading edge never passes the timeline's start",
         [] {
             return TimelineGesture::trimClip(0, true, {1, 5}, frame, laneScale, 400);
         },
         {},
         -2000,
         {"trimClip 0 leading 0.000"}},
        {"trailing edge stops where its source ends",
         [] {
             return TimelineGesture::trimClip(0, false, {0, 10, 0.0, 1.5}, frame, laneScale, 400);
         },
         {},
         700,
         {"trimClip 0 trailing 11.500"}},
        {"first clip carried past the second's middle lands second",
         [] { return TimelineGesture::moveClip(0, threeClips, laneScale, 400); },
         {500},
         700,
         {"moveClip 0 1"}},
        {"last clip carried to the front",
         [] { return TimelineGesture::moveClip(2, threeClips, laneScale, 400); },
         {200},
         -300,
         {"moveClip 2 0"}},
        {"zoom region moved by its body",
         [] {
             return TimelineGesture::dragZoom(zoomID, Part::body, {5, 7}, 30, laneScale, 400);
         },
         {410},
         440,
         {"setZoomSpan zoom 7.000 9.000"}},
        {"zoom region moved past the end keeps its length",
         [] {
             return TimelineGesture::dragZoom(zoomID, Part::body, {5, 7}, 30, laneScale, 400);
         },
         {},
         2000,
         {"setZoomSpan zoom 28.000 30.000"}},
        {"zoom region's leading edge stops short of the trailing one",
         [] {
             return TimelineGesture::dragZoom(zoomID, Part::leadingEdge, {5, 7}, 30, laneScale, 400);
         },
         {},
         600,
         {"setZoomSpan zoom 6.900 7.000"}},
        {"zoom region's trailing edge stretched",
         [] {
             return TimelineGesture::dragZoom(zoomID, Part::trailingEdge, {5, 7}, 30, laneScale, 400);
         },
         {},
         460,
         {"setZoomSpan zoom 5.000 10.000"}},
        {"audio clip's trailing edge stops at its source's end",
         [] {
             return TimelineGesture::trimAudio(audioID, false, {2, 6, 0.0, 1.0}, 0.05, laneScale, 400);
         },
         {},
         500,
         {"trimAudioClip audio trailing 7.000"}},
        {"audio clip's leading edge trimmed in",
         [] {
             return TimelineGesture::trimAudio(audioID, true, {2, 6, 0.0, 1.0}, 0.05, laneScale, 400);
         },
         {},
         440,
         {"trimAudioClip audio leading 4.000"}},
        {"audio clip moved stops at the start",
         [] {
             return TimelineGesture::moveAudio(audioID, {2, 6}, laneScale, 400);
         },
         {380},
         300,
         {"moveAudioClip audio 0.000"}},
        {"audio clip moved later",
         [] {
             return TimelineGesture::moveAudio(audioID, {2, 6}, laneScale, 400);
         },
         {},
         460,
         {"moveAudioClip audio 5.000"}},
        // A 120 s timeline seen 30 s at a time through a 600-point track: 0.2 s a point.
        {"scroll thumb carried right",
         [] { return TimelineGesture::scroll(0, 120, 30, 600, 400); },
         {450},
         550,
         {"scrollTo 30.000"}},
        {"scroll stops at the last view",
         [] { return TimelineGesture::scroll(10, 120, 30, 600, 400); },
         {},
         4000,
         {"scrollTo 90.000"}},
        {"scroll stops at the start",
         [] { return TimelineGesture::scroll(10, 120, 30, 600, 400); },
         {},
         -4000,
         {"scrollTo 0.000"}},
        // No edit: no call.
        {"a press that never travels is a click",
         [] {
             return TimelineGesture::trimClip(1, false, {10, 20}, frame, laneScale, 400);
         },
         {401, 398},
         402,
         {}},
        {"a clip carried back to its place",
         [] { return TimelineGesture::moveClip(1, threeClips, laneScale, 400); },
         {600, 300},
         410,
         {}},
        {"a drag that comes back where it began",
         [] {
             return TimelineGesture::moveAudio(audioID, {2, 6}, laneScale, 400);
         },
         {500},
         400,
         {}},
        {"a pointer that is not a number is ignored",
         [] {
             return TimelineGesture::moveAudio(audioID, {2, 6}, laneScale, 400);
         },
         {std::numeric_limits<double>::quiet_NaN(), 440},
         std::numeric_limits<double>::infinity(),
         {"moveAudioClip audio 4.000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        TimelineGesture gesture = c.make();
        for (double x : c.path) gesture.move(x);
        bool called = gesture.finish(c.releaseX, recorder(calls));
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(called, !c.calls.empty());
    }
}

TEST(TimelineGesture, ThePreviewFollowsThePointerBeforeTheRelease) {
    TimelineGesture trim = TimelineGesture::trimClip(1, false, {10, 20}, frame, laneScale, 400);
    trim.move(402);
    EXPECT_FALSE(trim.isDrag());
    EXPECT_EQ(trim.preview(), TimelineGesture::Preview(TimelineGesture::TrimPreview{1, false, 20}));
    trim.move(340);
    EXPECT_TRUE(trim.isDrag());
    EXPECT_EQ(trim.preview(), TimelineGesture::Preview(TimelineGesture::TrimPreview{1, false, 17}));
    // Back inside the threshold it stays a drag: the edge follows the pointer all the way back.
    trim.move(401);
    EXPECT_EQ(trim.preview(), TimelineGesture::Preview(TimelineGesture::TrimPreview{1, false, 20.05}));

    TimelineGesture move = TimelineGesture::moveClip(0, threeClips, laneScale, 400);
    move.move(520);
    EXPECT_EQ(move.preview(), TimelineGesture::Preview(TimelineGesture::ClipMove{0, 6, 0}));
    move.move(620);
    EXPECT_EQ(move.preview(), TimelineGesture::Preview(TimelineGesture::ClipMove{0, 11, 1}));
}

TEST(TimelineGesture, ScaleMapsTimeToTheLaneAndBack) {
    EXPECT_DOUBLE_EQ(laneScale.x(0), 100);
    EXPECT_DOUBLE_EQ(laneScale.x(30), 700);
    EXPECT_DOUBLE_EQ(laneScale.time(400), 15);
    EXPECT_DOUBLE_EQ((TimelineScale{0, 0, 5, 30}.time(50)), 5); // a lane of no width maps everything to its start
}
