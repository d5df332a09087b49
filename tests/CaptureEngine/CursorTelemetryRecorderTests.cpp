#include "CaptureEngine/Pointer/CursorTelemetryRecorder.h"
#include "Platform/foundation/HostClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

using CaptureEngine::ClickDiagnostics;
using CaptureEngine::ClickEvent;
using CaptureEngine::ClickEventSource;
using CaptureEngine::CursorTelemetryRecorder;
using Platform::HostClock;
using Platform::MediaTime;
using namespace std::chrono_literals;

namespace {

// A click source the test fires by hand.
class ManualClickSource : public ClickEventSource {
public:
    explicit ManualClickSource(bool starts) : starts_(starts) {}
    bool start(Handler handler) override {
        handler_ = std::move(handler);
        return starts_;
    }
    void stop() override { stopped = true; }
    void fire(const std::string& button, ClickEvent::Kind kind) { handler_({button, kind, HostClock::now()}); }

    std::atomic<bool> stopped = false;

private:
    bool starts_;
    Handler handler_;
};

// A pointer at a fixed place whose left button is down for exactly one read: a press so short that only one look
// at the buttons sees it, however the machine schedules the recorder's thread.
struct ScriptedPointer {
    std::atomic<int> reads = 0;
    int leftDownAtRead = -1;

    CursorTelemetryRecorder::PointerSource source() {
        return [this] {
            const int read = ++reads;
            return CursorTelemetryRecorder::Snapshot{{40, 30}, read == leftDownAtRead, false};
        };
    }
};

// Waits up to ten seconds for `done`; whether it came.
bool waitFor(const std::function<bool()>& done) {
    for (auto waited = 0ms; waited < 10s; waited += 5ms) {
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

} // namespace

TEST(CursorTelemetryRecorder, WithAPointerSourceAndNoClickSourceItPolls) {
    ScriptedPointer pointer;
    pointer.leftDownAtRead = 20;
    CursorTelemetryRecorder recorder({0, 0, 100, 100}, {}, pointer.source());
    const MediaTime start = HostClock::now();
    recorder.start();
    // Twenty reads after the press, ticks have come since: about one read in four is a tick.
    while (pointer.reads < 40) std::this_thread::sleep_for(5ms);
    recorder.stop();

    const auto payload = recorder.payload(start);
    ASSERT_EQ(payload.clicks.size(), 1u);
    EXPECT_EQ(payload.clicks[0].button, "left");
    EXPECT_EQ(payload.clicks[0].x, 40);
    EXPECT_FALSE(recorder.clickDiagnostics().fromSystemEvents);
    // The poller reads the pointer between ticks too.
    EXPECT_GT(pointer.reads.load(), int(payload.samples.size()));
}

TEST(CursorTelemetryRecorder, TakesClicksFromAStartedSourceAndDoesNotPoll) {
    ScriptedPointer pointer;
    auto clicks = std::make_shared<ManualClickSource>(true);
    CursorTelemetryRecorder recorder({0, 0, 100, 100}, {}, pointer.source(), nullptr, clicks);
    const MediaTime start = HostClock::now();
    recorder.start();
    std::this_thread::sleep_for(50ms);
    clicks->fire("right", ClickEvent::Kind::down);
    clicks->fire("right", ClickEvent::Kind::up); // at once: a short click
    std::this_thread::sleep_for(50ms);
    recorder.stop();
    EXPECT_TRUE(clicks->stopped);

    const auto payload = recorder.payload(start);
    ASSERT_EQ(payload.clicks.size(), 1u);
    EXPECT_EQ(payload.clicks[0].button, "right");
    EXPECT_EQ(recorder.clickDiagnostics(), (ClickDiagnostics{true, 1}));
    EXPECT_EQ(pointer.reads.load(), int(payload.samples.size())); // one read per tick, none by a poller
}

TEST(CursorTelemetryRecorder, AClickSourceThatFailsToStartMeansPolling) {
    ScriptedPointer pointer;
    auto clicks = std::make_shared<ManualClickSource>(false);
    CursorTelemetryRecorder recorder({0, 0, 100, 100}, {}, pointer.source(), nullptr, clicks);
    recorder.start();
    std::this_thread::sleep_for(60ms);
    clicks->fire("left", ClickEvent::Kind::down); // a source that said no is not listened to
    recorder.stop();
    EXPECT_EQ(recorder.clickDiagnostics(), (ClickDiagnostics{false, 0}));
    EXPECT_TRUE(recorder.payload(MediaTime::zero()).clicks.empty());
    EXPECT_GT(pointer.reads.load(), int(recorder.payload(MediaTime::zero()).samples.size()));
}

TEST(CursorTelemetryRecorder, StopLeavesTheRecordsSettled) {
    ScriptedPointer pointer;
    auto recorder = std::make_unique<CursorTelemetryRecorder>(Platform::Rect{0, 0, 100, 100},
                                                              CursorTelemetryRecorder::LiveRegion{}, pointer.source());
    recorder->start();
    std::this_thread::sleep_for(50ms);
    recorder->stop();
    const int reads = pointer.reads;
    const auto payload = recorder->payload(MediaTime::zero());
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(pointer.reads.load(), reads);
    EXPECT_EQ(recorder->payload(MediaTime::zero()), payload);
    recorder->stop(); // a second stop does nothing

    // A recorder dropped while running stops itself.
    auto running = std::make_unique<CursorTelemetryRecorder>(Platform::Rect{0, 0, 10, 10},
                                                             CursorTelemetryRecorder::LiveRegion{}, pointer.source());
    running->start();
    running.reset();
}

// Whether a press was on the program's surfaces takes round trips to the X server, slow on a loaded desktop: sampling
// goes on while the answer is awaited, and the press, once answered, is placed at the first sample after it.
TEST(CursorTelemetryRecorder, SamplingGoesOnWhileAPressIsAnswered) {
    ScriptedPointer pointer;
    auto clicks = std::make_shared<ManualClickSource>(true);
    std::promise<void> asked;
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    auto onSurfaces = [&asked, answered](const CaptureEngine::CursorTelemetryLog::Press&) {
        asked.set_value();
        answered.wait();
        return false;
    };
    CursorTelemetryRecorder recorder({0, 0, 100, 100}, {}, pointer.source(), nullptr, clicks, {}, {onSurfaces, {}});
    const MediaTime start = HostClock::now();
    recorder.start();
    ASSERT_TRUE(waitFor([&] { return pointer.reads >= 3; }));
    const MediaTime pressed = HostClock::now();
    clicks->fire("left", ClickEvent::Kind::down);
    const MediaTime fired = HostClock::now();
    clicks->fire("left", ClickEvent::Kind::up);
    asked.get_future().wait();
    const int readsWhenAsked = pointer.reads;
    const bool sampled = waitFor([&] { return pointer.reads >= readsWhenAsked + 10; });
    answer.set_value();
    EXPECT_TRUE(sampled) << "samples were taken while the press was answered";
    recorder.stop();

    const auto payload = recorder.payload(start);
    ASSERT_EQ(payload.clicks.size(), 1u);
    // The first sample 2 ms after the press (stamped between `pressed` and `fired`), not one taken once the answer
    // came.
    const auto milliseconds = [&](MediaTime time) { return (time - start).seconds() * 1000; };
    int64_t latest = -1;
    for (const auto& sample : payload.samples)
        if (double(sample.timestamp) >= milliseconds(fired) + 3) {
            latest = sample.timestamp;
            break;
        }
    EXPECT_GE(double(payload.clicks[0].timestamp), milliseconds(pressed));
    EXPECT_LE(payload.clicks[0].timestamp, latest);
}
