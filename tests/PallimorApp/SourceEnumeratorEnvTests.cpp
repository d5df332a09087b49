#include "app/System/SourceEnumerator.h"

#include "Platform/audio/AudioDeviceEvents.h"
#include "tests/support/PulseTestSource.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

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
