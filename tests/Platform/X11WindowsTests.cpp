#include "Platform/x11/X11Windows.h"
#include "tests/support/PrivateXDisplay.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using Platform::Rect;
using Platform::WindowInfo;
using Platform::X11Connection;
using Platform::X11Windows;

namespace {

// A top-level window made the way an application makes one, on a connection of the test's own.
class TestWindow {
public:
    TestWindow(X11Connection& connection, int x, int y, int width, int height) : connection_(connection) {
        raw_ = connection.get();
        id_ = xcb_generate_id(raw_);
        xcb_create_window(raw_, XCB_COPY_FROM_PARENT, id_, connection.rootWindow(), int16_t(x), int16_t(y),
                          uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                          nullptr);
    }
    ~TestWindow() {
        xcb_destroy_window(raw_, id_);
        sync();
    }

    uint32_t id() const { return id_; }
    void setProperty(const std::string& name, uint32_t type, uint8_t format, const void* data, uint32_t count) {
        xcb_change_property(raw_, XCB_PROP_MODE_REPLACE, id_, connection_.atom(name), type, format, count, data);
    }
    void setText(const std::string& name, const std::string& type, const std::string& text) {
        setProperty(name, connection_.atom(type), 8, text.data(), uint32_t(text.size()));
    }
    void map() {
        xcb_map_window(raw_, id_);
        sync();
    }
    // A round trip: everything sent before it has been processed when it returns.
    void sync() { std::free(xcb_get_input_focus_reply(raw_, xcb_get_input_focus(raw_), nullptr)); }

private:
    X11Connection& connection_;
    xcb_connection_t* raw_;
    uint32_t id_;
};

const WindowInfo* find(const std::vector<WindowInfo>& windows, uint32_t id) {
    auto found = std::find_if(windows.begin(), windows.end(), [&](const WindowInfo& w) { return w.id == id; });
    return found == windows.end() ? nullptr : &*found;
}

} // namespace

// Without a window manager (a root of the test's own: the test display has one), frames come from the extents the
// window announces.
TEST(X11WindowsEnv, FindsAnApplicationWindowWithItsDecoratedFrame) {
    TestSupport::PrivateXDisplay display;
    auto shared = std::make_shared<X11Connection>(display.name());
    X11Connection& connection = *shared;
    TestWindow window(connection, 100, 150, 400, 300);
    window.setText("_NET_WM_NAME", "UTF8_STRING", "Pallimor ✓ test");
    window.setText("WM_CLASS", "STRING", std::string("pallimor-test\0PallimorTest\0", 27));
    const uint32_t pid = uint32_t(getpid());
    window.setProperty("_NET_WM_PID", XCB_ATOM_CARDINAL, 32, &pid, 1);
    const uint32_t extents[4] = {4, 6, 30, 8}; // left, right, top, bottom
    window.setProperty("_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 32, extents, 4);
    window.map();

    X11Windows windows(shared);
    const Rect decorated{96, 120, 410, 338};
    auto listed = windows.list();
    const WindowInfo* info = find(listed, window.id());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->title, "Pallimor ✓ test");
    EXPECT_EQ(info->ownerName, "PallimorTest");
    EXPECT_EQ(info->processID, pid);
    EXPECT_TRUE(info->isOnScreen);
    EXPECT_EQ(info->frame, decorated);
    EXPECT_EQ(windows.frame(window.id()), decorated);

    xcb_unmap_window(connection.get(), window.id());
    window.sync();
    EXPECT_EQ(find(windows.list(), window.id()), nullptr); // without a window manager only viewable windows count
    EXPECT_EQ(windows.frame(window.id()), decorated);      // but a hidden window still has a frame
}

TEST(X11WindowsEnv, AClosedWindowHasNoFrame) {
    X11Connection connection;
    uint32_t id;
    {
        TestWindow window(connection, 10, 10, 50, 50);
        window.map();
        id = window.id();
        EXPECT_TRUE(X11Windows().frame(id));
    }
    EXPECT_EQ(X11Windows().frame(id), std::nullopt);
}

// The window manager's client list decides, when there is one; this needs a root of the test's own.
TEST(X11WindowsEnv, FollowsTheWindowManagersClientList) {
    TestSupport::PrivateXDisplay display;
    auto connection = std::make_shared<X11Connection>(display.name());
    TestWindow unmanaged(*connection, 0, 0, 100, 100);
    unmanaged.map();
    TestWindow managed(*connection, 200, 100, 320, 240);
    managed.setText("WM_NAME", "STRING", "Caf\xe9");
    managed.setText("WM_CLASS", "STRING", std::string("only-instance\0", 14));
    managed.map();
    const uint32_t clients[] = {managed.id()};
    xcb_change_property(connection->get(), XCB_PROP_MODE_REPLACE, connection->rootWindow(),
                        connection->atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, 1, clients);
    managed.sync();

    auto listed = X11Windows(connection).list();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, managed.id());
    EXPECT_EQ(listed[0].title, "Café"); // WM_NAME of type STRING is Latin-1
    EXPECT_EQ(listed[0].ownerName, "only-instance");
    EXPECT_EQ(listed[0].processID, std::nullopt);
    EXPECT_EQ(listed[0].frame, (Rect{200, 100, 320, 240}));
}
