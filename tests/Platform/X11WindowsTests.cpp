#include "Platform/x11/X11Windows.h"
#include "tests/support/PrivateXDisplay.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

using Platform::Point;
using Platform::Rect;
using Platform::WindowInfo;
using Platform::X11Connection;
using Platform::X11Windows;

namespace {

// A top-level window made the way an application makes one, on a connection of the test's own; or a window inside
// `parent`.
class TestWindow {
public:
    TestWindow(X11Connection& connection, int x, int y, int width, int height, uint32_t parent = XCB_WINDOW_NONE)
        : connection_(connection) {
        raw_ = connection.get();
        id_ = xcb_generate_id(raw_);
        if (parent == XCB_WINDOW_NONE) parent = connection.rootWindow();
        xcb_create_window(raw_, XCB_COPY_FROM_PARENT, id_, parent, int16_t(x), int16_t(y), uint16_t(width),
                          uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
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
    // An empty input shape, as an overlay that only shows something has: a press there reaches the window beneath.
    void letThePointerThrough() {
        std::free(xcb_xfixes_query_version_reply(raw_, xcb_xfixes_query_version(raw_, 5, 0), nullptr));
        const xcb_xfixes_region_t nothing = xcb_generate_id(raw_);
        xcb_xfixes_create_region(raw_, nothing, 0, nullptr);
        xcb_xfixes_set_window_shape_region(raw_, id_, XCB_SHAPE_SK_INPUT, 0, 0, nothing);
        xcb_xfixes_destroy_region(raw_, nothing);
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

// A press lands on the topmost window that takes the pointer there, or on the window whose decorations the frame on
// top there holds; one of the windows asked about that another window covers there is not pressed. The window
// manager's frame is made by hand (a parent holding the client below its title bar) on a root of the test's own.
TEST(X11WindowsEnv, APressLandsOnTheWindowOnTopThere) {
    TestSupport::PrivateXDisplay display;
    auto connection = std::make_shared<X11Connection>(display.name());
    // Asked about: a client in a frame with a 30-point title bar, and an icon inside another program's window (a tray).
    // Windows are stacked in the order they are made, the last on top.
    TestWindow frame(*connection, 100, 100, 400, 300);
    TestWindow client(*connection, 0, 30, 400, 270, frame.id());
    const uint32_t extents[4] = {0, 0, 30, 0}; // left, right, top, bottom
    client.setProperty("_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 32, extents, 4);
    TestWindow tray(*connection, 600, 100, 200, 40);
    TestWindow icon(*connection, 10, 10, 20, 20, tray.id());
    // Another program's window over the frame's lower right, and one over its lower left that lets the pointer through.
    TestWindow other(*connection, 350, 300, 200, 150);
    TestWindow passThrough(*connection, 100, 350, 100, 100);
    passThrough.letThePointerThrough();
    for (TestWindow* window : {&client, &frame, &icon, &tray, &other, &passThrough}) window->map();

    struct Case {
        const char* what;
        Point at;
        std::optional<uint32_t> pressed;
    };
    const Case cases[] = {
        {"the client", {200, 200}, client.id()},
        {"its title bar", {200, 110}, client.id()},
        {"another program's window over it", {400, 350}, std::nullopt},
        {"a window over it that lets the pointer through", {150, 380}, client.id()},
        {"the icon in another program's window", {615, 115}, icon.id()},
        {"that program's window beside the icon", {700, 120}, std::nullopt},
        {"the bare root", {50, 50}, std::nullopt},
    };
    X11Windows windows(connection);
    for (const Case& c : cases) EXPECT_EQ(windows.pressedWindow(c.at, {client.id(), icon.id()}), c.pressed) << c.what;
}
