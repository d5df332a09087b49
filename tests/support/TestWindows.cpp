#include "tests/support/TestWindows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace TestSupport {

struct TestWindows::Impl {
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;

    void sync() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }
};

TestWindows::TestWindows(const std::string& displayName) : impl_(std::make_unique<Impl>()) {
    impl_->connection = xcb_connect(displayName.c_str(), nullptr);
    if (xcb_connection_has_error(impl_->connection)) throw std::runtime_error("cannot connect to " + displayName);
    impl_->screen = xcb_setup_roots_iterator(xcb_get_setup(impl_->connection)).data;
}

TestWindows::~TestWindows() { xcb_disconnect(impl_->connection); }

uint32_t TestWindows::create(int x, int y, int width, int height, uint32_t rgb, Focus focus) {
    const uint32_t id = xcb_generate_id(impl_->connection);
    const uint32_t values[] = {rgb};
    xcb_create_window(impl_->connection, XCB_COPY_FROM_PARENT, id, impl_->screen->root, int16_t(x), int16_t(y),
                      uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, impl_->screen->root_visual,
                      XCB_CW_BACK_PIXEL, values);
    if (focus == Focus::refused) {
        // WM_HINTS with its input field set and false: the manager reads it as it takes the window in.
        constexpr uint32_t inputHint = 1;
        const uint32_t hints[9] = {inputHint, 0, 0, 0, 0, 0, 0, 0, 0};
        xcb_change_property(impl_->connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                            hints);
    }
    xcb_map_window(impl_->connection, id);
    impl_->sync();
    return id;
}

void TestWindows::fill(uint32_t window, uint32_t rgb) {
    const uint32_t values[] = {rgb};
    xcb_change_window_attributes(impl_->connection, window, XCB_CW_BACK_PIXEL, values);
    xcb_clear_area(impl_->connection, 0, window, 0, 0, 0, 0);
    impl_->sync();
}

void TestWindows::move(uint32_t window, int x, int y) {
    const uint32_t values[] = {uint32_t(x), uint32_t(y)};
    xcb_configure_window(impl_->connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    impl_->sync();
}

void TestWindows::together(const std::function<void()>& changes) {
    xcb_grab_server(impl_->connection);
    changes();
    xcb_ungrab_server(impl_->connection);
    impl_->sync();
}

void TestWindows::destroy(uint32_t window) {
    xcb_destroy_window(impl_->connection, window);
    impl_->sync();
}

bool TestWindows::showsWhole(uint32_t window) {
    xcb_connection_t* connection = impl_->connection;
    auto free = [](void* reply) { std::free(reply); };
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), free);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    // The manager's frame: the window's ancestor just below the root.
    uint32_t frame = window;
    for (;;) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(free)> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr), free);
        if (!tree) return false;
        if (tree->parent == tree->root) break;
        frame = tree->parent;
    }
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(free)> client(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), free);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(free)> framed(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, frame), nullptr), free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(free)> place(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, window, frame, 0, 0),
                                        nullptr),
        free);
    if (!client || !framed || !place) return false;
    return place->dst_x >= 0 && place->dst_y >= 0 && place->dst_x + client->width <= framed->width &&
           place->dst_y + client->height <= framed->height;
}

} // namespace TestSupport
