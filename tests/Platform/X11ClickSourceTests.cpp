#include "Platform/foundation/HostClock.h"
#include "Platform/x11/X11ClickSource.h"
#include "tests/support/PrivateXDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

using Platform::MouseButton;
using Platform::MouseButtonEvent;
using Platform::X11ClickSource;

namespace {

constexpr int64_t ms = 1'000'000;
constexpr int64_t twoTo32 = int64_t(1) << 32;

// Collects what a source delivers on its reader thread.
class Received {
public:
    X11ClickSource::Handler handler() {
        return [this](const MouseButtonEvent& event) {
            std::lock_guard guard(lock_);
            events_.push_back(event);
            changed_.notify_all();
        };
    }

    std::vector<MouseButtonEvent> waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock guard(lock_);
        changed_.wait_for(guard, timeout, [&] { return events_.size() >= count; });
        return events_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<MouseButtonEvent> events_;
};

} // namespace

TEST(X11ClickSource, ServerMillisecondsUnwrapAgainstTheHostClock) {
    struct Case {
        const char* name;
        uint32_t serverMs;
        int64_t hostNow;
        int64_t expected;
    };
    const Case cases[] = {
        {"same epoch, a little earlier", 5000, 5003 * ms + 400'000, 5000 * ms},
        {"exactly now", 5003, 5003 * ms, 5003 * ms},
        {"host past 2^32 ms", 7, (3 * twoTo32 + 10) * ms, (3 * twoTo32 + 7) * ms},
        {"stamp just before the host's low bits wrapped", 0xFFFFFFF0u, (3 * twoTo32 + 0x10) * ms,
         (3 * twoTo32 - 0x10) * ms},
        {"stamp a little ahead across the wrap", 0x5u, (2 * twoTo32 - 3) * ms, (2 * twoTo32 + 5) * ms},
    };
    for (const auto& c : cases) EXPECT_EQ(X11ClickSource::hostNanoseconds(c.serverMs, c.hostNow), c.expected) << c.name;
}

TEST(X11ClickSource, OnlyButtonsOneAndThreeAreClicks) {
    struct Case {
        uint32_t button;
        std::optional<MouseButton> expected;
    };
    const Case cases[] = {{1, MouseButton::left}, {2, std::nullopt}, {3, MouseButton::right}, {4, std::nullopt},
                          {5, std::nullopt},      {8, std::nullopt}, {0, std::nullopt}};
    for (const auto& c : cases) {
        for (bool pressed : {true, false}) {
            auto event = X11ClickSource::translate(c.button, pressed, 1000, 1000 * ms);
            ASSERT_EQ(event.has_value(), c.expected.has_value()) << c.button;
            if (event) {
                EXPECT_EQ(*event, (MouseButtonEvent{*c.expected, pressed, 1000 * ms}));
            }
        }
    }
}

TEST(X11ClickSourceEnv, DeliversLeftAndRightClicksWithHostTimesAndNothingElse) {
    TestSupport::PrivateXDisplay display;
    X11ClickSource source(display.name());
    Received received;
    ASSERT_TRUE(source.start(received.handler()));

    const int64_t before = Platform::HostClock::nowNanoseconds();
    ASSERT_EQ(display.run("xdotool", {"click", "1"}), 0);
    const int64_t after = Platform::HostClock::nowNanoseconds();
    auto events = received.waitFor(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].button, MouseButton::left);
    EXPECT_TRUE(events[0].pressed);
    EXPECT_EQ(events[1].button, MouseButton::left);
    EXPECT_FALSE(events[1].pressed);
    for (const auto& event : events) {
        // The server stamps whole milliseconds, so a stamp may lie up to 1 ms before the instant it marks.
        EXPECT_GE(event.hostTimeNanoseconds, before - ms);
        EXPECT_LE(event.hostTimeNanoseconds, after);
    }
    EXPECT_LE(events[0].hostTimeNanoseconds, events[1].hostTimeNanoseconds);

    // The middle button comes first; the right click behind it proves the middle one was read and dropped.
    ASSERT_EQ(display.run("xdotool", {"click", "2", "click", "3"}), 0);
    events = received.waitFor(4);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].button, MouseButton::right);
    EXPECT_TRUE(events[2].pressed);
    EXPECT_EQ(events[3].button, MouseButton::right);
    EXPECT_FALSE(events[3].pressed);

    source.stop();
    EXPECT_FALSE(source.isRunning());
    ASSERT_EQ(display.run("xdotool", {"click", "1"}), 0);
    EXPECT_EQ(received.waitFor(5, std::chrono::milliseconds(300)).size(), 4u);
}

TEST(X11ClickSourceEnv, StartFailsWithoutAnXServer) {
    X11ClickSource source(":987654");
    Received received;
    EXPECT_FALSE(source.start(received.handler()));
    EXPECT_FALSE(source.isRunning());
}
