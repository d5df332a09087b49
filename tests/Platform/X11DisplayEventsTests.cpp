#include "Platform/x11/X11DisplayEvents.h"
#include "tests/support/PrivateXDisplay.h"

#include <gtest/gtest.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

using Platform::X11DisplayEvents;

namespace {

class Notifications {
public:
    X11DisplayEvents::Handler handler() {
        return [this] {
            std::lock_guard guard(lock_);
            ++count_;
            changed_.notify_all();
        };
    }

    int waitForAtLeast(int count, std::chrono::milliseconds timeout) {
        std::unique_lock guard(lock_);
        changed_.wait_for(guard, timeout, [&] { return count_ >= count; });
        return count_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int count_ = 0;
};

// Switches the display to a new mode, as a change of resolution does.
void switchToNewMode(const std::string& displayName, uint16_t width, uint16_t height) {
    xcb_connection_t* connection = xcb_connect(displayName.c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::string name = std::to_string(width) + "x" + std::to_string(height) + "_test";
    xcb_randr_mode_info_t mode{};
    mode.width = width;
    mode.height = height;
    mode.dot_clock = uint32_t(width + 160) * (height + 30) * 60;
    mode.hsync_start = width + 48;
    mode.hsync_end = width + 80;
    mode.htotal = width + 160;
    mode.vsync_start = height + 3;
    mode.vsync_end = height + 8;
    mode.vtotal = height + 30;
    mode.name_len = uint16_t(name.size());
    auto* reply = xcb_randr_create_mode_reply(
        connection, xcb_randr_create_mode(connection, screen->root, mode, uint32_t(name.size()), name.data()), nullptr);
    ASSERT_NE(reply, nullptr) << "the server refused the mode " << name;
    const xcb_randr_mode_t id = reply->mode;
    free(reply);
    auto* resources = xcb_randr_get_screen_resources_current_reply(
        connection, xcb_randr_get_screen_resources_current(connection, screen->root), nullptr);
    ASSERT_NE(resources, nullptr);
    xcb_randr_output_t output = xcb_randr_get_screen_resources_current_outputs(resources)[0];
    xcb_randr_crtc_t crtc = xcb_randr_get_screen_resources_current_crtcs(resources)[0];
    free(resources);
    xcb_randr_add_output_mode(connection, output, id);
    auto* set =
        xcb_randr_set_crtc_config_reply(connection,
                                        xcb_randr_set_crtc_config(connection, crtc, XCB_CURRENT_TIME, XCB_CURRENT_TIME,
                                                                  0, 0, id, XCB_RANDR_ROTATION_ROTATE_0, 1, &output),
                                        nullptr);
    EXPECT_TRUE(set && set->status == XCB_RANDR_SET_CONFIG_SUCCESS) << "the server refused to show " << name;
    free(set);
    xcb_disconnect(connection);
}

} // namespace

// A change of the displays arrives as a burst of RandR notifications; the owner hears of it, and hears nothing after it
// went.
TEST(X11DisplayEventsEnv, ADisplayChangeIsToldAndNothingAfterTheWatchWent) {
    TestSupport::PrivateXDisplay display;
    setenv("DISPLAY", display.name().c_str(), 1);
    Notifications notifications;
    auto events = std::make_unique<X11DisplayEvents>(notifications.handler());
    EXPECT_EQ(notifications.waitForAtLeast(1, std::chrono::milliseconds(200)), 0);

    switchToNewMode(display.name(), 1280, 720);
    ASSERT_GE(notifications.waitForAtLeast(1, std::chrono::seconds(20)), 1);

    events.reset();
    int told = notifications.waitForAtLeast(0, std::chrono::milliseconds(0));
    switchToNewMode(display.name(), 1024, 768);
    EXPECT_EQ(notifications.waitForAtLeast(told + 1, std::chrono::milliseconds(500)), told);
}
