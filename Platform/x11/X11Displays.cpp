#include "Platform/x11/X11Displays.h"

#include "Platform/x11/X11Property.h"
#include "Platform/x11/X11Reply.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <charconv>
#include <cmath>
#include <string_view>

namespace Platform {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

std::vector<X11Monitor> readMonitors(X11Connection& connection) {
    xcb_connection_t* raw = connection.get();
    std::vector<X11Monitor> monitors;
    const auto* extension = xcb_get_extension_data(raw, &xcb_randr_id);
    if (extension && extension->present) {
        // The server answers monitor requests only to clients that announced RandR 1.5; both requests go out
        // together, and a server below 1.5 answers the second with an error, which gives no monitors.
        auto versionCookie = xcb_randr_query_version(raw, 1, 5);
        auto monitorsCookie = xcb_randr_get_monitors(raw, connection.rootWindow(), 1);
        auto version = x11Reply(raw, xcb_randr_query_version_reply, versionCookie);
        auto reply = x11Reply(raw, xcb_randr_get_monitors_reply, monitorsCookie);
        if (version && reply) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
                 xcb_randr_monitor_info_next(&it)) {
                const auto* info = it.data;
                monitors.push_back({info->name, connection.atomName(info->name), info->x, info->y, info->width,
                                    info->height, info->primary != 0});
            }
        }
    }
    if (monitors.empty()) {
        // A server without RandR monitors still has its one screen; id 1 is a predefined atom, never a monitor name.
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(raw)).data;
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(raw)); it.rem > 0; xcb_screen_next(&it))
            if (it.data->root == connection.rootWindow()) screen = it.data;
        monitors.push_back({1, "screen", 0, 0, screen->width_in_pixels, screen->height_in_pixels, true});
    }
    return monitors;
}

} // namespace

DisplayLayout X11Displays::current() { return read(*X11Connection::shared()); }

DisplayLayout X11Displays::read(X11Connection& connection) {
    const uint32_t root = connection.rootWindow();
    X11PropertyRequest resources(connection.get(), root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING);
    X11PropertyRequest workAreas(connection.get(), root, connection.atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL);
    X11PropertyRequest desktop(connection.get(), root, connection.atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    double scale = backingScale(resources.bytes().value_or(""));
    auto monitors = readMonitors(connection);
    std::optional<uint32_t> currentDesktop;
    if (auto words = desktop.words(); words && !words->empty()) currentDesktop = words->front();
    std::optional<X11Monitor> area = workArea(workAreas.words().value_or(std::vector<uint32_t>{}), currentDesktop);
    connection.throwIfFailed("reading the displays");
    DisplayLayout result = layout(monitors, scale);
    if (area && !result.displays.empty())
        result.workArea = result.globalRect(area->x, area->y, area->width, area->height);
    return result;
}

std::optional<X11Monitor> X11Displays::workArea(const std::vector<uint32_t>& words, std::optional<uint32_t> desktop) {
    // Four words (x, y, width, height in root pixels) per desktop; a window manager that names no current desktop
    // has one.
    const size_t index = desktop.value_or(0);
    if (words.size() / 4 <= index) return std::nullopt;
    const uint32_t* rect = words.data() + 4 * index;
    if (rect[2] == 0 || rect[3] == 0 || rect[2] > 0x7fffffff || rect[3] > 0x7fffffff) return std::nullopt;
    return X11Monitor{0, "", int(int32_t(rect[0])), int(int32_t(rect[1])), int(rect[2]), int(rect[3]), false};
}

DisplayLayout X11Displays::layout(const std::vector<X11Monitor>& monitors, double backingScale) {
    DisplayLayout result;
    result.backingScale = backingScale;
    if (monitors.empty()) return result;
    size_t primaryIndex = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (monitors[i].primary) {
            primaryIndex = i;
            break;
        }
    }
    const X11Monitor& primary = monitors[primaryIndex];
    result.rootOriginX = primary.x;
    result.rootOriginY = primary.y;
    const double primaryHeight = primary.height / backingScale;

    auto add = [&](const X11Monitor& monitor, bool isPrimary) {
        Display display;
        display.id = monitor.nameAtom;
        display.name = monitor.name;
        display.bounds = result.globalRect(monitor.x, monitor.y, monitor.width, monitor.height);
        display.frame = {display.bounds.x, primaryHeight - display.bounds.maxY(), display.bounds.width,
                         display.bounds.height};
        display.backingScale = backingScale;
        display.isPrimary = isPrimary;
        result.displays.push_back(std::move(display));
    };
    add(primary, true);
    for (size_t i = 0; i < monitors.size(); ++i)
        if (i != primaryIndex) add(monitors[i], false);
    return result;
}

double X11Displays::backingScale(const std::string& resources) {
    std::string_view rest = resources;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
        std::string_view value = trimmed(line.substr(colon + 1));
        double dpi = 0;
        auto [end2, error] = std::from_chars(value.data(), value.data() + value.size(), dpi);
        if (error == std::errc() && end2 == value.data() + value.size() && std::isfinite(dpi) && dpi > 0)
            return dpi / 96.0;
    }
    return 1.0;
}

} // namespace Platform
