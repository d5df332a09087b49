#include "Platform/portal/PortalScreenStream.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// The ScreenCast portal's stream on the Wayland test desktop (`PALLIMOR_TEST_WAYLAND=1 scripts/test-env`: sway's
// headless output on an orange background, a clock terminal redrawing at its top left). Skipped elsewhere.
namespace {

bool onWaylandTestDesktop() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return desktop && std::string(desktop) == "sway" && std::getenv("PALLIMOR_TEST_ENV");
}

struct Received {
    std::mutex lock;
    int complete = 0;
    int idle = 0;
    Platform::PixelBuffer last;
    std::vector<Platform::MediaTime> times;
};

bool isOrange(const Platform::PixelBuffer& picture, int x, int y) {
    const uint8_t* bgra = picture.row(y) + 4 * x;
    return bgra[2] == 255 && bgra[1] == 128 && bgra[0] == 0;
}

void swaymsg(const QStringList& arguments) {
    QProcess process;
    process.start("swaymsg", arguments);
    process.waitForFinished(10'000);
}

class PortalScreenStreamEnv : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onWaylandTestDesktop()) GTEST_SKIP() << "not on the Wayland test desktop (PALLIMOR_TEST_WAYLAND=1)";
    }

    std::unique_ptr<Platform::PortalScreenStream> openStream() {
        auto stream = std::make_unique<Platform::PortalScreenStream>(
            Platform::PortalScreenStream::Configuration{}, queue,
            [this](Platform::ScreenSample sample) {
                std::lock_guard guard(received.lock);
                received.times.push_back(sample.hostTime);
                if (sample.status == Platform::ScreenSample::Status::complete) {
                    ++received.complete;
                    received.last = sample.pixels;
                } else {
                    ++received.idle;
                }
            },
            [this](std::exception_ptr) { ++failures; });
        stream->open();
        return stream;
    }

    std::shared_ptr<Platform::SerialQueue> queue = std::make_shared<Platform::SerialQueue>("test.portal");
    Received received;
    std::atomic<int> failures = 0;
};

TEST_F(PortalScreenStreamEnv, DeliversTheSharedOutputOnTheFrameGrid) {
    auto stream = openStream();
    EXPECT_EQ(stream->pictureSize().width, 1280);
    EXPECT_EQ(stream->pictureSize().height, 720);
    stream->start();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    stream->stop();
    std::lock_guard guard(received.lock);
    ASSERT_GT(received.complete, 0);
    EXPECT_EQ(received.last.width, 1280);
    EXPECT_TRUE(isOrange(received.last, 1200, 700));
    EXPECT_FALSE(isOrange(received.last, 300, 200)) << "the clock terminal is missing";
    // Every sample on a tick of the 30 fps grid, each later than the one before.
    for (std::size_t i = 1; i < received.times.size(); ++i) {
        const int64_t step = (received.times[i] - received.times[0]).nanoseconds().value_or(0);
        EXPECT_EQ(step % 33'333'333, 0) << i;
        EXPECT_TRUE(received.times[i - 1] < received.times[i]);
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(PortalScreenStreamEnv, AStillScreenStillGivesAFirstPicture) {
    swaymsg({"[app_id=pallimor-test-clock]", "move", "scratchpad"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto stream = openStream();
    stream->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    stream->stop();
    swaymsg({"[app_id=pallimor-test-clock]", "scratchpad", "show"});
    std::lock_guard guard(received.lock);
    ASSERT_GE(received.complete, 1);
    EXPECT_TRUE(isOrange(received.last, 300, 200));
}

TEST_F(PortalScreenStreamEnv, ACropDeliversOnlyThatPart) {
    auto stream = openStream();
    stream->setCrop({600, 300, 400, 200});
    EXPECT_EQ(stream->pictureSize().width, 400);
    EXPECT_EQ(stream->pictureSize().height, 200);
    stream->start();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    stream->stop();
    std::lock_guard guard(received.lock);
    ASSERT_GT(received.complete, 0);
    EXPECT_EQ(received.last.width, 400);
    EXPECT_EQ(received.last.height, 200);
    EXPECT_TRUE(isOrange(received.last, 399, 199));
    // The crop's top-left corner lies inside the clock terminal (640 × 360 at the top left).
    EXPECT_FALSE(isOrange(received.last, 0, 0));
}

} // namespace
