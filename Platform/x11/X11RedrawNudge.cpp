#include "Platform/x11/X11RedrawNudge.h"

#include "Platform/x11/X11Connection.h"
#include "Platform/x11/X11Reply.h"

#include <xcb/xcb.h>

#include <chrono>
#include <optional>
#include <thread>

namespace Platform {

namespace {

// Long enough for the desktop to draw a frame with the window and for the portal to copy it.
constexpr std::chrono::milliseconds shownFor(100);

std::optional<xcb_visualid_t> transparentVisual(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        if (depths.data->depth != 32) continue;
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
            if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return visuals.data->visual_id;
    }
    return std::nullopt;
}

} // namespace

bool nudgeWaylandRedraw() {
    try {
        X11Connection connection;
        xcb_connection_t* xcb = connection.get();
        const std::optional<xcb_visualid_t> visual = transparentVisual(xcb);
        if (!visual) return false;
        const xcb_colormap_t colormap = xcb_generate_id(xcb);
        xcb_create_colormap(xcb, XCB_COLORMAP_ALLOC_NONE, colormap, connection.rootWindow(), *visual);
        const xcb_window_t window = xcb_generate_id(xcb);
        // The values in the order of their mask bits: background, border, override-redirect, colormap.
        const uint32_t values[] = {0, 0, 1, colormap};
        xcb_create_window(xcb, 32, window, connection.rootWindow(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          *visual, XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP,
                          values);
        xcb_map_window(xcb, window);
        xcb_clear_area(xcb, 0, window, 0, 0, 1, 1);
        x11Reply(xcb, xcb_get_input_focus_reply, xcb_get_input_focus(xcb));
        std::this_thread::sleep_for(shownFor);
        xcb_destroy_window(xcb, window);
        xcb_free_colormap(xcb, colormap);
        x11Reply(xcb, xcb_get_input_focus_reply, xcb_get_input_focus(xcb));
        return !connection.hasFailed();
    } catch (const X11Error&) {
        return false;
    }
}

} // namespace Platform
