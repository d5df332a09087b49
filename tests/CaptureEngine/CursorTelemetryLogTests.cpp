#include "CaptureEngine/Pointer/CursorTelemetryLog.h"
#include "Platform/files/FileWriting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>

using CaptureEngine::ClickDiagnostics;
using CaptureEngine::ClickEvent;
using CaptureEngine::CursorTelemetryLog;
using CaptureEngine::CursorTelemetrySnapshot;
using CaptureEngine::PauseClock;
using Platform::MediaTime;
using Platform::Point;
using Platform::Rect;

namespace {

MediaTime ms(int64_t milliseconds) { return MediaTime(milliseconds, 1000); }
ClickEvent press(const std::string& button, int64_t milliseconds) {
    return {button, ClickEvent::Kind::down, MediaTime::fromNanoseconds(milliseconds * 1'000'000)};
}
ClickEvent release(const std::string& button, int64_t milliseconds) {
    return {button, ClickEvent::Kind::up, MediaTime::fromNanoseconds(milliseconds * 1'000'000)};
}

// A log over a pointer the test moves and presses by hand.
struct Harness {
    explicit Harness(bool fromEvents, Rect region = {0, 0, 1000, 1000},
                     std::shared_ptr<PauseClock> pauseClock = std::make_shared<PauseClock>())
        : clock(pauseClock), log(
                                 region, {}, [this] { return pointer; }, pauseClock) {
        log.setClicksFromEvents(fromEvents);
    }

    void moveTo(double x, double y) { pointer.location = {x, y}; }
    std::vector<std::pair<int64_t, std::string>> clicks() const {
        std::vector<std::pair<int64_t, std::string>> result;
        for (const auto& click : log.rawClicks())
            result.emplace_back(click.time.convertScale(1000).value(), click.button);
        return result;
    }
    std::vector<int64_t> counts() const {
        std::vector<int64_t> result;
        for (const auto& click : log.rawClicks()) result.push_back(click.clickCount);
        return result;
    }

    std::shared_ptr<PauseClock> clock;
    CursorTelemetrySnapshot pointer;
    CursorTelemetryLog log;
};

using Clicks = std::vector<std::pair<int64_t, std::string>>;

} // namespace

TEST(CursorTelemetryLog, ClickCountsFollowTheDoubleClickRule) {
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, std::string>> presses;
        std::vector<int64_t> counts;
    };
    const Case cases[] = {
        {"0.3 s apart, then 0.5 s later",
         {{1000, "left"}, {1300, "left"}, {1600, "left"}, {2100, "left"}},
         {1, 2, 3, 1}},
        {"0.6 s apart", {{1000, "left"}, {1600, "left"}}, {1, 1}},
        {"just under 0.5 s", {{1000, "left"}, {1499, "left"}}, {1, 2}},
        {"left, right, left 0.1 s apart", {{1000, "left"}, {1100, "right"}, {1200, "left"}}, {1, 1, 1}},
        {"right double click", {{1000, "right"}, {1200, "right"}}, {1, 2}},
    };
    for (const auto& c : cases) {
        Harness harness(true);
        for (const auto& [time, button] : c.presses) {
            harness.log.handleClickEvent(press(button, time));
            harness.log.tick(ms(time + 5));
            harness.log.handleClickEvent(release(button, time + 80));
        }
        EXPECT_EQ(harness.counts(), c.counts) << c.name;
    }
}

TEST(CursorTelemetryLog, PollingTurnsPressesIntoClicksAtTheNextTick) {
    Harness harness(false);
    harness.moveTo(10, 10);
    harness.log.tick(ms(0));

    // Pressed and released between two ticks, seen only by the poller.
    harness.pointer.leftDown = true;
    harness.log.pollButtons(ms(4));
    harness.pointer.leftDown = false;
    harness.log.pollButtons(ms(8));
    harness.moveTo(20, 20);
    harness.log.tick(ms(17));
    EXPECT_EQ(harness.log.clickDiagnostics(), (ClickDiagnostics{false, 1}));

    // Held across ticks: one click at the first tick that sees it, no short click.
    harness.pointer.leftDown = true;
    harness.log.tick(ms(34));
    harness.log.pollButtons(ms(38));
    harness.log.tick(ms(50));
    harness.pointer.leftDown = false;
    harness.log.tick(ms(67));
    EXPECT_EQ(harness.log.clickDiagnostics(), (ClickDiagnostics{false, 1}));

    // Both buttons pressed and released between ticks: two clicks, one short-click count.
    harness.pointer.leftDown = harness.pointer.rightDown = true;
    harness.log.pollButtons(ms(70));
    harness.pointer.leftDown = harness.pointer.rightDown = false;
    harness.log.pollButtons(ms(74));
    harness.log.tick(ms(84));

    EXPECT_EQ(harness.clicks(), (Clicks{{17, "left"}, {34, "left"}, {84, "left"}, {84, "right"}}));
    EXPECT_EQ(harness.counts(), (std::vector<int64_t>{1, 2, 3, 1}));
    EXPECT_EQ(harness.log.rawClicks()[0].point, (Point{20, 20}));
    EXPECT_EQ(harness.log.clickDiagnostics(), (ClickDiagnostics{false, 2}));
    EXPECT_EQ(harness.log.rawSamples().size(), 6u);
}

// A stamp may be up to 2 ms early (the millisecond the press began in, from a clock a tick behind): a sample taken
// within that span of it may show the pointer before it reached the press.
TEST(CursorTelemetryLog, EventPressesTakeTheFirstSampleAfterThem) {
    Harness harness(true);
    for (int i = 0; i < 3; ++i) {
        harness.moveTo(i, i);
        harness.log.tick(ms(i * 17)); // samples at 0, 17 and 34
    }
    harness.log.handleClickEvent(press("right", 10)); // arrived late: placed at the sample at 17
    harness.log.handleClickEvent(press("left", 32));  // the span before the newest sample: placed there
    harness.log.handleClickEvent(press("right", 33)); // within the span of the newest sample: the next tick places it
    harness.log.handleClickEvent(press("left", 40));  // later than every sample: the next tick places it
    harness.moveTo(5, 5);
    harness.log.tick(ms(50));
    // Two presses of one button before a tick: two clicks, a double click, at that tick.
    harness.log.handleClickEvent(press("right", 60));
    harness.log.handleClickEvent(press("right", 62));
    harness.log.tick(ms(67));

    // In the order of their presses.
    EXPECT_EQ(harness.clicks(),
              (Clicks{{17, "right"}, {34, "left"}, {50, "right"}, {50, "left"}, {67, "right"}, {67, "right"}}));
    EXPECT_EQ(harness.log.rawClicks()[0].point, (Point{1, 1}));
    EXPECT_EQ(harness.log.rawClicks()[1].point, (Point{2, 2}));
    EXPECT_EQ(harness.log.rawClicks()[3].point, (Point{5, 5}));
    EXPECT_EQ(harness.counts(), (std::vector<int64_t>{1, 1, 1, 1, 1, 2}));
}

// A storm of clicks on a loaded machine: the sampling timer stalls now and then, so two presses fall before one
// sample, and some press events come in after the samples that follow them. Every press is a click, each at the first
// sample after it, and all of them one run of clicks, each counting one more than the one before.
TEST(CursorTelemetryLog, EveryPressOfAStormIsAClickAtItsOwnSample) {
    Harness harness(true);
    constexpr int64_t presses = 4800;
    constexpr int64_t spacingMs = 50;
    // Ticks every 10 ms, each twelfth one 100 ms late; presses 5 ms past a tick's time, so no sample falls within
    // the span a stamp may be early.
    std::vector<int64_t> ticks;
    for (int64_t at = 0, n = 0; at <= presses * spacingMs + 200; at += (++n % 12 == 0) ? 100 : 10) ticks.push_back(at);
    struct Arrival {
        int64_t at;
        ClickEvent event;
    };
    std::vector<Arrival> arrivals;
    for (int64_t k = 0; k < presses; ++k) {
        const int64_t stamp = 105 + k * spacingMs;
        const int64_t lateness = k % 7 == 3 ? 35 : 0; // after the three samples that follow it
        arrivals.push_back({stamp + lateness, press("left", stamp)});
        arrivals.push_back({stamp + 30 + lateness, release("left", stamp + 30)});
    }
    std::stable_sort(arrivals.begin(), arrivals.end(), [](const Arrival& a, const Arrival& b) { return a.at < b.at; });
    size_t next = 0;
    for (int64_t tick : ticks) {
        for (; next < arrivals.size() && arrivals[next].at < tick; ++next)
            harness.log.handleClickEvent(arrivals[next].event);
        harness.moveTo(double(tick), 0);
        harness.log.tick(ms(tick));
    }

    const auto clicks = harness.log.rawClicks();
    ASSERT_EQ(clicks.size(), std::size_t(presses));
    for (int64_t k = 0; k < presses; ++k) {
        const int64_t stamp = 105 + k * spacingMs;
        const int64_t sample = *std::upper_bound(ticks.begin(), ticks.end(), stamp);
        ASSERT_EQ(clicks[k].time, ms(sample)) << "press " << k;
        ASSERT_EQ(clicks[k].point.x, double(sample)) << "press " << k;
        ASSERT_EQ(clicks[k].clickCount, k + 1) << "press " << k;
    }
}

// Whether a press was on the program's surfaces is answered later than the press, on a loaded machine after later
// samples and later presses, and in any order. Each press is still placed at its own sample, the clicks are kept in
// the order of their presses, and a press answered as the program's counts toward no double click.
TEST(CursorTelemetryLog, AnswersThatComeLateLeaveEachClickAtItsOwnSample) {
    Harness harness(true);
    std::vector<std::pair<CursorTelemetryLog::PressId, CursorTelemetryLog::Press>> asked;
    harness.log.askOwnPresses([&asked](CursorTelemetryLog::PressId id,
                                       const CursorTelemetryLog::Press& press) { asked.emplace_back(id, press); },
                              {});
    auto tickTo = [&](int64_t from, int64_t to) {
        for (int64_t at = from; at <= to; at += 10) {
            harness.moveTo(double(at), 0);
            harness.log.tick(ms(at));
        }
    };
    tickTo(0, 100);
    harness.log.handleClickEvent(press("left", 105)); // the take's
    tickTo(110, 200);
    harness.log.handleClickEvent(press("left", 205)); // the panel's
    tickTo(210, 300);
    harness.log.handleClickEvent(press("left", 305)); // the take's
    harness.log.handleClickEvent(press("right", 307));
    tickTo(310, 900);
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[2].second.from, MediaTime::fromNanoseconds(305'000'000));
    EXPECT_TRUE(harness.log.rawClicks().empty()) << "nothing is a click before it is answered";

    harness.log.judged(asked[3].first, false);
    harness.log.judged(asked[1].first, true);
    harness.log.judged(asked[2].first, false);
    EXPECT_TRUE(harness.log.rawClicks().empty()) << "nor before the presses before it are";
    harness.log.judged(asked[0].first, false);
    EXPECT_EQ(harness.clicks(), (Clicks{{110, "left"}, {310, "left"}, {310, "right"}}));
    EXPECT_EQ(harness.counts(), (std::vector<int64_t>{1, 2, 1}));
    EXPECT_EQ(harness.log.rawClicks()[1].point, (Point{310, 0}));
}

// A tray that draws the icon itself shows no window of the program where it is pressed: it activates the icon after
// the release. The press an activation follows, the latest before it, is the icon's and no click of the take; a press
// nothing activates after is one, once another press follows it, its release is two seconds past, or the take ends.
TEST(CursorTelemetryLog, APressTheTrayActivatesAfterIsNoClick) {
    struct Pressed {
        const char* button;
        int64_t at;
        int64_t heldMs;
    };
    struct Case {
        const char* name;
        std::vector<Pressed> presses;
        std::vector<int64_t> activations;
        std::vector<int64_t> pausedFromTo; // none, or a pause from its first time to its second
        int64_t endMs;
        std::vector<size_t> clicks; // the presses that are clicks of the take
    };
    const Case cases[] = {
        {"the icon", {{"left", 1005, 80}}, {1100}, {}, 5000, {}},
        {"the icon's menu", {{"right", 1005, 80}}, {1090}, {}, 5000, {}},
        {"the icon just before the take ends", {{"left", 1005, 80}}, {1100}, {}, 1110, {}},
        {"the desktop", {{"left", 1005, 80}}, {}, {}, 5000, {0}},
        {"the desktop just before the take ends", {{"left", 1005, 80}}, {}, {}, 1110, {0}},
        {"the desktop, then the icon", {{"left", 1005, 80}, {"left", 1305, 80}}, {1400}, {}, 5000, {0}},
        {"the icon, then the desktop", {{"left", 1005, 80}, {"left", 1305, 80}}, {1100}, {}, 5000, {1}},
        {"an activation long after the release", {{"left", 1005, 80}}, {3500}, {}, 5000, {0}},
        {"the icon held for seconds", {{"left", 1005, 3000}}, {5500}, {}, 7000, {}},
        {"the desktop, then the icon during a pause",
         {{"left", 1005, 80}, {"left", 1305, 80}},
         {1400},
         {1200, 1500},
         5000,
         {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness harness(true);
        std::vector<MediaTime> activations;
        harness.log.askOwnPresses({}, [&activations] { return activations; });
        for (int64_t at = 0; at <= c.endMs; at += 10) {
            for (const auto& pressed : c.presses) {
                if (pressed.at > at - 10 && pressed.at <= at)
                    harness.log.handleClickEvent(press(pressed.button, pressed.at));
                const int64_t released = pressed.at + pressed.heldMs;
                if (released > at - 10 && released <= at)
                    harness.log.handleClickEvent(release(pressed.button, released));
            }
            for (int64_t activation : c.activations)
                if (activation > at - 10 && activation <= at) activations.push_back(ms(activation));
            if (!c.pausedFromTo.empty() && c.pausedFromTo[0] == at) harness.clock->pause(ms(at));
            if (!c.pausedFromTo.empty() && c.pausedFromTo[1] == at) harness.clock->resume(ms(at));
            harness.moveTo(double(at), 0);
            harness.log.tick(ms(at));
        }
        // Decided without waiting for the take's end, unless it ends within two seconds of a release.
        if (c.endMs >= 5000) {
            EXPECT_EQ(harness.log.rawClicks().size(), c.clicks.size());
        }
        harness.log.settle();
        const auto clicks = harness.log.rawClicks();
        ASSERT_EQ(clicks.size(), c.clicks.size());
        for (size_t i = 0; i < clicks.size(); ++i)
            EXPECT_EQ(clicks[i].point.x, double(c.presses[c.clicks[i]].at + 5)) << "the sample after the press";
    }
}

// A press on the program's own surfaces (here a heads-up panel in the corner) is no click of the take, by events or by
// polling: not the Stop the pointer reached just before its press, as the take's very last press, and a click after
// it counts afresh.
TEST(CursorTelemetryLog, APressOnTheProgramsOwnSurfacesIsNoClick) {
    const Rect panel{900, 900, 100, 60};
    for (bool fromEvents : {true, false}) {
        SCOPED_TRACE(fromEvents ? "events" : "polling");
        auto clock = std::make_shared<PauseClock>();
        CursorTelemetrySnapshot pointer;
        CursorTelemetryLog log(
            {0, 0, 1000, 1000}, {}, [&] { return pointer; }, clock);
        log.askOwnPresses(
            [&log, panel](CursorTelemetryLog::PressId id, const CursorTelemetryLog::Press& press) {
                log.judged(id, panel.contains(press.location));
            },
            {});
        log.setClicksFromEvents(fromEvents);
        auto click = [&](Point at, int64_t milliseconds) {
            pointer.location = at;
            if (fromEvents) {
                log.handleClickEvent(press("left", milliseconds));
            } else {
                pointer.leftDown = true;
                log.pollButtons(ms(milliseconds));
                pointer.leftDown = false;
                log.pollButtons(ms(milliseconds + 4));
            }
            log.tick(ms(milliseconds + 10));
            if (fromEvents) log.handleClickEvent(release("left", milliseconds + 80));
        };
        log.tick(ms(0));
        click({950, 920}, 100);  // the panel
        click({400, 300}, 300);  // the take's own, within a double click's time of the panel's
        click({910, 950}, 1000); // Stop, as the take's last press
        log.tick(ms(1027));
        const auto clicks = log.rawClicks();
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].point, (Point{400, 300}));
        EXPECT_EQ(clicks[0].clickCount, 1);
    }
}

TEST(CursorTelemetryLog, ShortEventClicksAreThoseReleasedWithinOneSampleInterval) {
    struct Case {
        int64_t heldNanoseconds;
        int shortClicks;
    };
    const Case cases[] = {{10'000'000, 1}, {16'666'666, 1}, {16'666'667, 0}, {20'000'000, 0}};
    for (const auto& c : cases) {
        Harness harness(true);
        harness.log.handleClickEvent({"left", ClickEvent::Kind::down, MediaTime::fromNanoseconds(1'000'000'000)});
        harness.log.handleClickEvent(
            {"left", ClickEvent::Kind::up, MediaTime::fromNanoseconds(1'000'000'000 + c.heldNanoseconds)});
        harness.log.handleClickEvent(release("right", 1000)); // no press: ignored
        EXPECT_EQ(harness.log.clickDiagnostics(), (ClickDiagnostics{true, c.shortClicks})) << c.heldNanoseconds;
    }

    Harness polling(false); // events mean nothing to a polling log
    polling.log.handleClickEvent(press("left", 10));
    polling.log.handleClickEvent(release("left", 12));
    polling.log.tick(ms(17));
    EXPECT_TRUE(polling.log.rawClicks().empty());
    EXPECT_EQ(polling.log.clickDiagnostics(), (ClickDiagnostics{false, 0}));
}

TEST(CursorTelemetryLog, APauseRecordsNothingAndForgetsItsPresses) {
    Harness events(true);
    events.log.tick(ms(0));
    events.log.tick(ms(1000));
    events.clock->pause(ms(1000));
    events.log.tick(ms(1500));
    events.log.handleClickEvent(press("left", 1600)); // during the pause: lost
    events.clock->resume(ms(3000));
    events.log.handleClickEvent(release("left", 3005)); // its release is ignored too
    events.log.tick(ms(4000));
    ASSERT_EQ(events.log.rawSamples().size(), 3u);
    // One second after resuming is one second after the last sample before the pause, not three.
    EXPECT_EQ(events.log.rawSamples()[2].time - events.log.rawSamples()[1].time, ms(1000));
    EXPECT_TRUE(events.log.rawClicks().empty());
    EXPECT_EQ(events.log.clickDiagnostics(), (ClickDiagnostics{true, 0}));

    Harness polling(false);
    polling.log.tick(ms(0));
    polling.pointer.leftDown = true;
    polling.log.tick(ms(100)); // a click
    polling.clock->pause(ms(200));
    polling.log.tick(ms(300));
    polling.log.pollButtons(ms(310));
    polling.clock->resume(ms(500));
    polling.log.tick(ms(600)); // held from before the pause: not a new press
    polling.pointer.leftDown = false;
    polling.log.pollButtons(ms(605));
    polling.clock->pause(ms(700));
    polling.pointer.leftDown = true;
    polling.log.pollButtons(ms(710)); // pressed during the pause: lost
    polling.pointer.leftDown = false;
    polling.log.pollButtons(ms(720));
    polling.clock->resume(ms(800));
    polling.log.tick(ms(817));
    EXPECT_EQ(polling.clicks(), (Clicks{{100, "left"}}));
    EXPECT_EQ(polling.log.rawSamples().size(), 4u);
}

TEST(CursorTelemetryLog, PayloadIsTheExactFileContent) {
    Harness harness(true, {100, 50, 300.6, 200.5});
    auto tickAt = [&](int64_t time, double x, double y) {
        harness.moveTo(x, y);
        harness.log.tick(ms(time));
    };
    tickAt(0, 90, 40);        // before the first frame: left out
    tickAt(10, 100, 50);      // the region's corner
    tickAt(27, 250.4, 150.5); // halves round away from zero
    harness.log.handleClickEvent(press("left", 30));
    tickAt(44, 500, 500); // outside: pinned to the far edges
    harness.clock->pause(ms(50));
    tickAt(60, 0, 0); // paused
    harness.clock->resume(ms(2050));
    tickAt(2060, 110.5, 60.5); // the pause is cut out: 50 ms after the first frame
    harness.log.handleClickEvent(press("right", 2061));
    tickAt(2077, 110.5, 60.5);

    const auto payload =
        CursorTelemetryLog::payload(harness.log.region(), harness.log.rawSamples(), harness.log.rawClicks(), ms(10));
    EXPECT_EQ(payload.encoded(), R"({"width":301,"height":201,"samples":[)"
                                 R"({"x":0,"y":0,"timestamp":0,"cursorType":"arrow"},)"
                                 R"({"x":150,"y":101,"timestamp":17,"cursorType":"arrow"},)"
                                 R"({"x":301,"y":201,"timestamp":34,"cursorType":"arrow"},)"
                                 R"({"x":11,"y":11,"timestamp":50,"cursorType":"arrow"},)"
                                 R"({"x":11,"y":11,"timestamp":67,"cursorType":"arrow"}],"clicks":[)"
                                 R"({"x":301,"y":201,"timestamp":34,"button":"left","clickCount":1},)"
                                 R"({"x":11,"y":11,"timestamp":67,"button":"right","clickCount":1}]})");

    const auto noFrame = CursorTelemetryLog::payload(harness.log.region(), harness.log.rawSamples(),
                                                     harness.log.rawClicks(), MediaTime::invalid());
    EXPECT_EQ(noFrame.encoded(), R"({"width":301,"height":201,"samples":[],"clicks":[]})");
}

TEST(CursorTelemetryLog, WindowTakesMeasureAgainstWhereTheWindowIsAtEachSample) {
    Rect live{0, 0, 100, 100};
    CursorTelemetrySnapshot pointer;
    CursorTelemetryLog log(
        {0, 0, 100, 100}, [&] { return live; }, [&] { return pointer; }, nullptr);
    pointer.location = {50, 50};
    log.tick(ms(0));
    live = {0, 0, 200, 200}; // the window grew to twice its size
    pointer.location = {100, 50};
    log.tick(ms(17));
    pointer.location = {400, 400};
    log.tick(ms(34));
    live = {300, 300, 100, 100}; // and moved back to its size elsewhere
    pointer.location = {310, 320};
    log.tick(ms(50));

    const auto payload = CursorTelemetryLog::payload({0, 0, 100, 100}, log.rawSamples(), log.rawClicks(), ms(0));
    ASSERT_EQ(payload.samples.size(), 4u);
    const std::pair<int64_t, int64_t> expected[] = {{50, 50}, {50, 25}, {100, 100}, {10, 20}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::pair(payload.samples[i].x, payload.samples[i].y), expected[i]) << "sample " << i;
}

// An hour's take samples the pointer 216 000 times: its records must go to disk as they come, not pile up in memory
// until the take ends, and the file made from them at the end must be the one a short take's payload gives.
TEST(CursorTelemetryLog, ALongTakeKeepsItsRecordsOnDiskAsItGoes) {
    TestSupport::TempDir folder;
    CursorTelemetrySnapshot pointer;
    CursorTelemetryLog log(
        {0, 0, 1920, 1080}, {}, [&] { return pointer; }, nullptr, folder.path());
    log.setClicksFromEvents(true);
    constexpr int64_t samples = 60 * 60 * 20; // twenty minutes at 60 Hz
    // The recent samples, and a batch of each kind waiting to be written.
    const std::size_t memoryBound =
        CursorTelemetryLog::recentSamples + 2 * CaptureEngine::CursorTelemetryRecords::batchSize;
    std::size_t mostInMemory = 0;
    int64_t lastBytes = 0;
    int growths = 0;
    for (int64_t i = 0; i < samples; ++i) {
        const MediaTime time = MediaTime::fromNanoseconds(i * 16'666'667);
        pointer.location = {double(i % 1920), double(i % 1080)};
        // A click every 4 s, its event arriving 50 ms after the samples that follow it.
        if (i % 240 == 3) log.handleClickEvent({"left", ClickEvent::Kind::down, time - ms(50)});
        log.tick(time);
        mostInMemory = std::max(mostInMemory, log.recordsInMemory());
        if (log.records().bytesOnDisk() > lastBytes) {
            lastBytes = log.records().bytesOnDisk();
            ++growths;
        }
    }
    EXPECT_LE(mostInMemory, memoryBound);
    EXPECT_GT(growths, 100) << "the records were not written as they came";
    EXPECT_EQ(log.records().sampleCount(), samples);
    EXPECT_EQ(log.records().clickCount(), samples / 240);

    const auto file = folder / "take.cursor.json";
    log.writeFile(ms(1000), file);
    const auto payload = log.payload(ms(1000));
    EXPECT_EQ(Platform::readFile(file), payload.encoded());
    EXPECT_EQ(payload.samples.size(), std::size_t(samples - 60));
    ASSERT_EQ(payload.clicks.size(), std::size_t(samples / 240 - 1)); // the first click is before the first frame
    // A late event is placed at the first sample at or after its press (1 ns after sample i − 3 of its tick i), twenty
    // minutes in as in the first minute.
    const int64_t lastPlacedAt = (samples / 240 - 1) * 240 + 1;
    EXPECT_EQ(payload.clicks.back().timestamp, std::llround(double(lastPlacedAt * 16'666'667) / 1e6 - 1000));
}

TEST(CursorTelemetryLog, RecordsThatCannotBeWrittenLoseTheTelemetryNotTheMemory) {
    TestSupport::TempDir folder;
    CursorTelemetrySnapshot pointer;
    CursorTelemetryLog log(
        {0, 0, 100, 100}, {}, [&] { return pointer; }, nullptr, folder / "gone");
    for (int64_t i = 0; i < 5000; ++i) log.tick(ms(i * 17));
    ASSERT_TRUE(log.records().error());
    EXPECT_LE(log.recordsInMemory(), CursorTelemetryLog::recentSamples);
    EXPECT_THROW(log.writeFile(ms(0), folder / "take.cursor.json"), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(folder / "take.cursor.json"));
}
