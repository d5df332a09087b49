#include "Platform/x11/X11ScreenStream.h"
#include "tests/support/PrivateXDisplay.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestWindows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

using Platform::PixelBuffer;
using Platform::ScreenSample;
using Platform::X11ScreenStream;
using TestSupport::eventually;

namespace {

// Collects what a stream delivers, on its queue.
struct Collected {
    std::mutex lock;
    int complete = 0;
    int idle = 0;
    PixelBuffer last;
    int stops = 0;
    std::string stopText;
};

struct RunningStream {
    std::shared_ptr<Collected> collected = std::make_shared<Collected>();
    std::shared_ptr<Platform::SerialQueue> queue = std::make_shared<Platform::SerialQueue>("test.screen");
    X11ScreenStream stream;

    explicit RunningStream(X11ScreenStream::Configuration configuration)
        : stream(std::move(configuration), queue, sampleHandler(collected), stopHandler(collected)) {}

    static X11ScreenStream::SampleHandler sampleHandler(std::shared_ptr<Collected> collected) {
        return [collected](ScreenSample sample) {
            std::lock_guard guard(collected->lock);
            if (sample.status == ScreenSample::Status::complete) {
                ++collected->complete;
                collected->last = sample.pixels;
            } else {
                ++collected->idle;
            }
        };
    }
    static X11ScreenStream::StopHandler stopHandler(std::shared_ptr<Collected> collected) {
        return [collected](std::exception_ptr error) {
            std::lock_guard guard(collected->lock);
            ++collected->stops;
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                collected->stopText = e.what();
            }
        };
    }
    PixelBuffer last() {
        std::lock_guard guard(collected->lock);
        return collected->last;
    }
    int complete() {
        std::lock_guard guard(collected->lock);
        return collected->complete;
    }
};

X11ScreenStream::Configuration rootArea(const std::string& display, Platform::PixelRect rect) {
    X11ScreenStream::Configuration configuration;
    configuration.displayName = display;
    configuration.sourceRect = rect;
    return configuration;
}

// The pixel's colour as 0xRRGGBB.
uint32_t rgbAt(const PixelBuffer& frame, int x, int y) {
    const uint8_t* p = frame.row(y) + x * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

} // namespace

TEST(X11ScreenStreamEnv, CopiesOnlyWhenTheSourceChanges) {
    TestSupport::PrivateXDisplay display;
    TestSupport::TestWindows windows(display.name());
    const uint32_t inside = windows.create(100, 100, 200, 100, 0xff0000);
    const uint32_t outside = windows.create(1000, 600, 100, 100, 0x00ff00);
    RunningStream running(rootArea(display.name(), {50, 50, 400, 300}));
    running.stream.start();

    // A still screen: one first frame, then idle samples only, even while a window outside the area changes.
    ASSERT_TRUE(eventually([&] { return running.complete() == 1; }));
    EXPECT_EQ(rgbAt(running.last(), 60, 60), 0xff0000u);
    EXPECT_EQ(running.last().width, 400);
    EXPECT_EQ(running.last().height, 300);
    for (int i = 0; i < 10; ++i) {
        windows.fill(outside, i % 2 ? 0x00ff00 : 0x0000ff);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_EQ(running.complete(), 1);

    // A change inside the area gives a new complete frame with the new pixels.
    windows.fill(inside, 0x0000ff);
    ASSERT_TRUE(eventually([&] { return running.complete() == 2; }));
    EXPECT_EQ(rgbAt(running.last(), 60, 60), 0x0000ffu);
    running.stream.stop();
    std::lock_guard guard(running.collected->lock);
    EXPECT_GT(running.collected->idle, 5);
}

// Counted against what the stream reports, never against the wall clock: a busy machine merges ticks.
TEST(X11ScreenStreamEnv, EveryChangeGivesAFrameAndEveryTickIsAccountedFor) {
    TestSupport::PrivateXDisplay display;
    TestSupport::TestWindows windows(display.name());
    const uint32_t window = windows.create(0, 0, 640, 480, 0);
    RunningStream running(rootArea(display.name(), {0, 0, 1920, 1080}));
    const auto start = std::chrono::steady_clock::now();
    running.stream.start();
    ASSERT_TRUE(eventually([&] { return running.complete() == 1; }));
    for (int i = 1; i <= 20; ++i) {
        const uint32_t colour = uint32_t(i * 40503) & 0xffffff;
        windows.fill(window, colour);
        ASSERT_TRUE(eventually([&] { return rgbAt(running.last(), 10, 10) == colour; })) << "change " << i;
    }
    running.stream.stop();
    const auto elapsed = std::chrono::steady_clock::now() - start;

    const X11ScreenStream::Statistics statistics = running.stream.statistics();
    std::lock_guard guard(running.collected->lock);
    EXPECT_GE(running.collected->complete, 21);
    EXPECT_EQ(statistics.completeSamples, running.collected->complete);
    EXPECT_EQ(statistics.ticks, running.collected->complete + running.collected->idle);
    // Merged ticks are counted, so ran and merged together never exceed the intervals that passed.
    const int64_t intervals = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() * 30 / 1000;
    EXPECT_LE(statistics.ticks + statistics.mergedTicks, intervals * 11 / 10 + 3);
}

// A square moving over a still desktop and a blinking caret: copying only what changed gives, frame for frame, the
// bytes of copying everything, and the frames say that only a few rows changed.
TEST(X11ScreenStreamEnv, CopiesOfTheChangedRectanglesEqualWholeCopies) {
    TestSupport::PrivateXDisplay display;
    TestSupport::TestWindows windows(display.name());
    windows.create(0, 0, 1920, 1080, 0x204060);
    windows.create(300, 200, 900, 500, 0x80a0c0);
    const uint32_t square = windows.create(100, 100, 32, 32, 0xffcc00);
    const uint32_t caret = windows.create(1000, 400, 2, 20, 0xffffff);
    X11ScreenStream::Configuration wholeCopies = rootArea(display.name(), {0, 0, 1920, 1080});
    wholeCopies.copyWholeFrames = true;
    RunningStream partly(rootArea(display.name(), {0, 0, 1920, 1080}));
    RunningStream whole(wholeCopies);
    partly.stream.start();
    whole.stream.start();
    ASSERT_TRUE(eventually([&] { return partly.complete() >= 1 && whole.complete() >= 1; }));
    for (int step = 1; step <= 12; ++step) {
        const int x = 100 + step * 97, y = 100 + step * 61;
        const uint32_t caretColour = step % 2 ? 0x000000 : 0xffffff;
        windows.move(square, x, y);
        windows.fill(caret, caretColour);
        auto shown = [&](RunningStream& running) {
            const PixelBuffer frame = running.last();
            return frame.isValid() && rgbAt(frame, x + 16, y + 16) == 0xffcc00u &&
                   rgbAt(frame, 1001, 410) == caretColour;
        };
        ASSERT_TRUE(eventually([&] { return shown(partly) && shown(whole); })) << "step " << step;
        const PixelBuffer a = partly.last(), b = whole.last();
        for (int row = 0; row < 1080; ++row)
            ASSERT_EQ(std::memcmp(a.row(row), b.row(row), 1920 * 4), 0) << "step " << step << " row " << row;
        ASSERT_TRUE(a.changes);
        int changedRows = 0;
        for (const auto& rows : a.changes->rows) changedRows += rows.end - rows.first;
        EXPECT_LT(changedRows, 200) << "step " << step;
    }
}

TEST(X11ScreenStreamEnv, RecordsACoveredWindowWholeAndEndsWhenItCloses) {
    TestSupport::PrivateXDisplay display;
    TestSupport::TestWindows windows(display.name());
    const uint32_t recorded = windows.create(100, 100, 300, 200, 0xff0000);
    windows.create(250, 100, 300, 200, 0x00ff00); // covers the right half
    X11ScreenStream::Configuration configuration;
    configuration.displayName = display.name();
    configuration.windowID = recorded;
    RunningStream running(configuration);
    running.stream.start();
    windows.fill(recorded, 0xff0000); // drawn again into its own pixmap, now that it is redirected

    ASSERT_TRUE(eventually([&] { return running.complete() >= 1 && rgbAt(running.last(), 290, 190) == 0xff0000; }));
    EXPECT_EQ(running.last().width, 300);
    EXPECT_EQ(running.last().height, 200);

    windows.destroy(recorded);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard guard(running.collected->lock);
        return running.collected->stops == 1;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard guard(running.collected->lock);
    EXPECT_EQ(running.collected->stops, 1);
    EXPECT_EQ(running.collected->stopText,
              "window " + std::to_string(recorded) + " was closed while it was being recorded");
}

TEST(X11ScreenStreamEnv, KeepsExcludedWindowsOut) {
    TestSupport::PrivateXDisplay display;
    TestSupport::TestWindows windows(display.name());
    windows.create(0, 0, 800, 600, 0xff0000);
    const uint32_t overlay = windows.create(100, 100, 200, 200, 0x00ff00);
    windows.create(250, 250, 100, 100, 0x0000ff); // above the overlay: it stays
    X11ScreenStream::Configuration configuration = rootArea(display.name(), {0, 0, 800, 600});
    configuration.excludedWindows = {overlay};
    RunningStream running(configuration);
    running.stream.start();
    ASSERT_TRUE(eventually([&] { return running.complete() >= 1; }));
    const PixelBuffer frame = running.last();
    EXPECT_EQ(rgbAt(frame, 150, 150), 0xff0000u); // under the overlay: the window beneath
    EXPECT_EQ(rgbAt(frame, 299, 299), 0x0000ffu); // a window above the overlay
    EXPECT_EQ(rgbAt(frame, 50, 50), 0xff0000u);
    for (int y = 100; y < 300; y += 7)
        for (int x = 100; x < 300; x += 7) ASSERT_NE(rgbAt(frame, x, y), 0x00ff00u) << x << "," << y;
}

TEST(X11ScreenStreamEnv, ALostDisplayEndsTheStreamOnce) {
    auto display = std::make_unique<TestSupport::PrivateXDisplay>();
    RunningStream running(rootArea(display->name(), {0, 0, 100, 100}));
    running.stream.start();
    display.reset();
    ASSERT_TRUE(eventually([&] {
        std::lock_guard guard(running.collected->lock);
        return running.collected->stops == 1;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard guard(running.collected->lock);
    EXPECT_EQ(running.collected->stops, 1);
    EXPECT_NE(running.collected->stopText.find("was lost"), std::string::npos);
}

TEST(X11ScreenStreamEnv, ASourceThatCannotBeReadEndsTheStreamInsteadOfIdling) {
    TestSupport::PrivateXDisplay display;
    RunningStream running(rootArea(display.name(), {5000, 5000, 100, 100}));
    running.stream.start();
    ASSERT_TRUE(eventually([&] {
        std::lock_guard guard(running.collected->lock);
        return running.collected->stops == 1;
    }));
    std::lock_guard guard(running.collected->lock);
    EXPECT_EQ(running.collected->complete, 0);
    EXPECT_NE(running.collected->stopText.find("refused every copy"), std::string::npos) << running.collected->stopText;
}

TEST(X11ScreenStreamEnv, PixelsPastTheReadableRectAreBlack) {
    TestSupport::PrivateXDisplay display;
    TestSupport::TestWindows windows(display.name());
    windows.create(0, 0, 1920, 1080, 0xff0000);
    X11ScreenStream::Configuration configuration = rootArea(display.name(), {1800, 1000, 200, 100});
    configuration.readableRect = Platform::PixelRect{1800, 1000, 120, 80};
    RunningStream running(configuration);
    running.stream.start();
    ASSERT_TRUE(eventually([&] { return running.complete() >= 1 && rgbAt(running.last(), 10, 10) == 0xff0000u; }));
    const PixelBuffer frame = running.last();
    EXPECT_EQ(frame.width, 200);
    EXPECT_EQ(frame.height, 100);
    EXPECT_EQ(rgbAt(frame, 119, 79), 0xff0000u);
    EXPECT_EQ(rgbAt(frame, 120, 10), 0u);
    EXPECT_EQ(rgbAt(frame, 10, 80), 0u);
}
