#include "Platform/X11Connection.h"
#include "Platform/X11KeyGrab.h"

#include "tests/support/PrivateXDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

using Platform::X11KeyGrab;

TEST(X11KeyGrabEnv, HearsTheKeyUntilReleased) {
    TestSupport::PrivateXDisplay display;
    setenv("DISPLAY", display.name().c_str(), 1);
    std::mutex lock;
    std::condition_variable changed;
    int presses = 0;
    {
        X11KeyGrab escape(X11KeyGrab::escapeKeysym, [&] {
            std::lock_guard guard(lock);
            ++presses;
            changed.notify_all();
        });
        // A second grab of the same key by another client is refused.
        EXPECT_THROW(X11KeyGrab(X11KeyGrab::escapeKeysym, [] {}), Platform::X11Error);
        ASSERT_EQ(display.run("xdotool", {"key", "Escape", "key", "shift+Escape", "key", "a"}), 0);
        std::unique_lock guard(lock);
        EXPECT_TRUE(changed.wait_for(guard, std::chrono::seconds(20), [&] { return presses >= 2; }));
    }
    // Released: another client may take it now.
    EXPECT_NO_THROW(X11KeyGrab(X11KeyGrab::escapeKeysym, [] {}));
    EXPECT_EQ(presses, 2);
}
