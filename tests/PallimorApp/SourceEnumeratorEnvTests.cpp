#include "app/System/SourceEnumerator.h"

#include "Platform/audio/AudioDeviceEvents.h"
#include "Platform/x11/X11Displays.h"
#include "Platform/x11/X11Screenshot.h"
#include "tests/support/PulseTestSource.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestWindows.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using TestSupport::pumpUntil;

namespace {

bool listsMicrophone(const App::SourceEnumerator& enumerator, const std::string& id) {
    const auto& microphones = enumerator.microphones();
    return std::any_of(microphones.begin(), microphones.end(), [&](const auto& each) { return each.id == id; });
}

// Holds the sound server's event thread inside a handler until released, as a server that stalls would. The hold
// gives up after a minute, so a test that waits on that thread fails instead of hanging.
class EventThreadHold {
public:
    void hold() {
        std::unique_lock lock(mutex_);
        if (released_) return;
        entered_ = true;
        changed_.notify_all();
        gaveUp_ = !changed_.wait_for(lock, std::chrono::minutes(1), [this] { return released_; });
    }
    bool waitUntilHeld() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return entered_; });
    }
    // Says whether the thread was still held.
    bool release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
        return !gaveUp_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
    bool gaveUp_ = false;
};

} // namespace

TEST(SourceEnumeratorEnv, GoingAwayNeverWaitsForTheSoundServer) {
    auto enumerator = std::make_unique<App::SourceEnumerator>();
    enumerator->start();
    // Its microphone watch is open once a microphone plugged in afterwards reaches the list; one plugged in while
    // the watch was still opening is never news, so a fresh one is tried until one arrives.
    std::optional<TestSupport::PulseTestSource> plugged;
    ASSERT_TRUE(pumpUntil(
        [&] {
            plugged.reset();
            plugged.emplace();
            return pumpUntil([&] { return listsMicrophone(*enumerator, plugged->id()); }, 3000);
        },
        60'000));

    EventThreadHold hold;
    Platform::AudioDeviceEvents::Handlers handlers;
    handlers.inputAdded = [&hold](const std::string&) { hold.hold(); };
    Platform::AudioDeviceEvents events(std::move(handlers));
    TestSupport::PulseTestSource another;
    ASSERT_TRUE(hold.waitUntilHeld());

    enumerator.reset();
    EXPECT_TRUE(hold.release()) << "the enumerator's destructor waited for the sound server's event thread";
}

// The display thumbnails leave the application's own windows out, as its takes do: where one of them lies, the
// thumbnail shows the window beneath it.
TEST(SourceEnumeratorEnv, ADisplayThumbnailLeavesTheExcludedWindowsOut) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display) << "run under scripts/test-env";
    TestSupport::TestWindows windows(display);
    constexpr uint32_t beneath = 0x2060c0, own = 0xe03020;
    const uint32_t beneathWindow = windows.create(100, 100, 400, 300, beneath);
    const uint32_t ownWindow = windows.create(150, 150, 200, 150, own);
    // The window manager puts new windows where it likes: the second goes over the first.
    for (auto [window, x, y] : {std::tuple{beneathWindow, 100, 100}, std::tuple{ownWindow, 150, 150}}) {
        QProcess move;
        move.start("xdotool",
                   {"windowmove", "--sync", QString::number(window), QString::number(x), QString::number(y)});
        ASSERT_TRUE(move.waitForFinished(10'000));
    }
    const auto displays = Platform::X11Displays::current().displays;
    ASSERT_FALSE(displays.empty());
    const uint32_t id = displays.front().id;
    auto count = [](const QImage& image, uint32_t rgb) {
        int64_t found = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) found += (row[x] & 0xffffff) == rgb;
        }
        return found;
    };
    struct Shot {
        int64_t own = 0, beneath = 0;
    };
    auto shot = [&](const std::vector<uint32_t>& excluded) {
        QImage image;
        // Until the windows that are not left out have drawn themselves where they were moved: each window draws
        // in its own time, so the one beneath showing says nothing of the other.
        TestSupport::pumpUntil([&] {
            image = Platform::X11Screenshot::captureDisplay(id, 0, 0, excluded);
            return count(image, beneath) > 0 && (!excluded.empty() || count(image, own) > 0);
        });
        return Shot{count(image, own), count(image, beneath)};
    };
    const Shot everything = shot({});
    ASSERT_GT(everything.own, 150 * 100) << "the own window is on screen";
    const Shot without = shot({ownWindow});
    EXPECT_EQ(without.own, 0) << "the own window shows in the thumbnail";
    EXPECT_GE(without.beneath, everything.beneath + 150 * 100) << "the window beneath shows where it lay";
}
