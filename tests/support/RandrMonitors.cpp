#include "tests/support/RandrMonitors.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace TestSupport {
namespace {

struct Free {
    void operator()(void* pointer) const { std::free(pointer); }
};

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

xcb_atom_t internAtom(xcb_connection_t* connection, const std::string& name) {
    std::unique_ptr<xcb_intern_atom_reply_t, Free> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr));
    if (!reply) throw std::runtime_error("cannot intern " + name);
    return reply->atom;
}

// The request by hand: the set-monitor request that libxcb 1.15 generates fails its own length assertion.
xcb_generic_error_t* setMonitor(xcb_connection_t* connection, xcb_window_t root, const std::vector<uint8_t>& monitor) {
    static const xcb_protocol_request_t request = {2, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
    struct {
        uint8_t major;
        uint8_t minor;
        uint16_t length;
        xcb_window_t window;
    } head{0, 0, 0, root};
    iovec parts[4];
    parts[2] = {&head, sizeof head};
    parts[3] = {const_cast<uint8_t*>(monitor.data()), monitor.size()};
    xcb_void_cookie_t cookie{xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &request)};
    return xcb_request_check(connection, cookie);
}

} // namespace

void splitIntoMonitors(const std::string& displayName, int count) {
    std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(displayName.c_str(), nullptr));
    xcb_connection_t* raw = connection.get();
    if (xcb_connection_has_error(raw)) throw std::runtime_error("cannot connect to " + displayName);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(raw)).data;
    std::free(xcb_randr_query_version_reply(raw, xcb_randr_query_version(raw, 1, 5), nullptr));
    std::unique_ptr<xcb_randr_get_screen_resources_reply_t, Free> resources(
        xcb_randr_get_screen_resources_reply(raw, xcb_randr_get_screen_resources(raw, screen->root), nullptr));
    if (!resources || xcb_randr_get_screen_resources_outputs_length(resources.get()) < 1)
        throw std::runtime_error(displayName + " has no RandR output");
    const xcb_randr_output_t output = xcb_randr_get_screen_resources_outputs(resources.get())[0];
    const int width = screen->width_in_pixels / count;
    for (int i = 0; i < count; ++i) {
        // The monitor's record is followed by its outputs in the request.
        const int outputs = i == 0 ? 1 : 0;
        std::vector<uint8_t> bytes(sizeof(xcb_randr_monitor_info_t) + outputs * sizeof(xcb_randr_output_t));
        auto* info = reinterpret_cast<xcb_randr_monitor_info_t*>(bytes.data());
        info->name = internAtom(raw, "TEST-" + std::to_string(i));
        info->primary = i == 0;
        info->automatic = 0;
        info->nOutput = uint16_t(outputs);
        info->x = int16_t(i * width);
        info->y = 0;
        info->width = uint16_t(width);
        info->height = screen->height_in_pixels;
        info->width_in_millimeters = screen->width_in_millimeters / count;
        info->height_in_millimeters = screen->height_in_millimeters;
        if (i == 0) *reinterpret_cast<xcb_randr_output_t*>(info + 1) = output;
        xcb_generic_error_t* error = setMonitor(raw, screen->root, bytes);
        if (error) {
            const int code = error->error_code;
            std::free(error);
            throw std::runtime_error(displayName + " refused monitor " + std::to_string(i) + " (X error " +
                                     std::to_string(code) + ")");
        }
    }
}

} // namespace TestSupport
