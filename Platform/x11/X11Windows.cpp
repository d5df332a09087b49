#include "Platform/x11/X11Windows.h"

#include "Platform/x11/X11Displays.h"
#include "Platform/x11/X11Property.h"
#include "Platform/x11/X11Reply.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Platform {
namespace {

std::string latin1ToUtf8(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            result += char(c);
        } else {
            result += char(0xC0 | (c >> 6));
            result += char(0x80 | (c & 0x3F));
        }
    }
    return result;
}

// The requests for one window's frame, sent together and read together.
class FrameRequest {
public:
    FrameRequest(X11Connection& connection, uint32_t window)
        : raw_(connection.get()), geometry_(xcb_get_geometry(raw_, window)),
          position_(xcb_translate_coordinates(raw_, window, connection.rootWindow(), 0, 0)),
          extents_(raw_, window, connection.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 16) {}

    // Root-window pixels: the outer border plus the announced decorations. nullopt when the window is gone.
    std::optional<Rect> rootFrame() {
        auto geometry = x11Reply(raw_, xcb_get_geometry_reply, geometry_);
        auto position = x11Reply(raw_, xcb_translate_coordinates_reply, position_);
        auto extents = extents_.words();
        if (!geometry || !position) return std::nullopt;
        const double border = geometry->border_width;
        Rect frame{position->dst_x - border, position->dst_y - border, geometry->width + 2 * border,
                   geometry->height + 2 * border};
        if (extents && extents->size() == 4) {
            const double left = (*extents)[0], right = (*extents)[1], top = (*extents)[2], bottom = (*extents)[3];
            frame = {frame.x - left, frame.y - top, frame.width + left + right, frame.height + top + bottom};
        }
        return frame;
    }

private:
    xcb_connection_t* raw_;
    xcb_get_geometry_cookie_t geometry_;
    xcb_translate_coordinates_cookie_t position_;
    X11PropertyRequest extents_;
};

class WindowRequest {
public:
    WindowRequest(X11Connection& connection, uint32_t window)
        : raw_(connection.get()), window_(window), attributes_(xcb_get_window_attributes(raw_, window)),
          frame_(connection, window),
          netName_(raw_, window, connection.atom("_NET_WM_NAME"), connection.atom("UTF8_STRING")),
          name_(raw_, window, XCB_ATOM_WM_NAME), windowClass_(raw_, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING),
          pid_(raw_, window, connection.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 4) {}

    std::optional<WindowInfo> receive(const DisplayLayout& layout) {
        auto attributes = x11Reply(raw_, xcb_get_window_attributes_reply, attributes_);
        auto rootFrame = frame_.rootFrame();
        if (!attributes || !rootFrame) return std::nullopt;
        WindowInfo info;
        info.id = window_;
        info.frame = layout.globalRect(rootFrame->x, rootFrame->y, rootFrame->width, rootFrame->height);
        info.isOnScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        info.title = title();
        info.ownerName = ownerName();
        if (auto pid = pid_.words(); pid && pid->size() == 1) info.processID = (*pid)[0];
        return info;
    }

private:
    std::string title() {
        if (auto name = netName_.bytes()) return *name;
        auto name = name_.bytes();
        if (!name) return {};
        return name_.type() == XCB_ATOM_STRING ? latin1ToUtf8(*name) : *name;
    }

    // WM_CLASS holds two NUL-terminated strings: the instance name, then the class name.
    std::string ownerName() {
        auto value = windowClass_.bytes();
        if (!value) return {};
        std::string instance = value->substr(0, value->find('\0'));
        std::string className;
        if (instance.size() + 1 < value->size()) {
            std::string rest = value->substr(instance.size() + 1);
            className = rest.substr(0, rest.find('\0'));
        }
        return latin1ToUtf8(className.empty() ? instance : className);
    }

    xcb_connection_t* raw_;
    uint32_t window_;
    xcb_get_window_attributes_cookie_t attributes_;
    FrameRequest frame_;
    X11PropertyRequest netName_;
    X11PropertyRequest name_;
    X11PropertyRequest windowClass_;
    X11PropertyRequest pid_;
};

// Without a window manager the application windows are the root's children that a manager would manage.
std::vector<uint32_t> unmanagedTopLevels(X11Connection& connection) {
    xcb_connection_t* raw = connection.get();
    auto tree = x11Reply(raw, xcb_query_tree_reply, xcb_query_tree(raw, connection.rootWindow()));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (int i = 0; i < count; ++i) cookies.push_back(xcb_get_window_attributes(raw, children[i]));
    std::vector<uint32_t> result;
    for (int i = 0; i < count; ++i) {
        auto attributes = x11Reply(raw, xcb_get_window_attributes_reply, cookies[size_t(i)]);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect &&
            attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
            result.push_back(children[i]);
    }
    return result;
}

std::vector<uint32_t> clientWindows(X11Connection& connection) {
    X11PropertyRequest clients(connection.get(), connection.rootWindow(), connection.atom("_NET_CLIENT_LIST"),
                               XCB_ATOM_WINDOW);
    if (auto managed = clients.words()) return *managed;
    return unmanagedTopLevels(connection);
}

// Deeper than any window manager nests a client: a bound against a tree that changes under a walk.
constexpr std::size_t deepestWindow = 32;

// The windows a press at these root pixels reaches, outermost first: the server answers with the child of the asked
// window that holds the point and takes the pointer there, topmost first.
std::vector<uint32_t> windowsAt(X11Connection& connection, int16_t x, int16_t y) {
    xcb_connection_t* raw = connection.get();
    const xcb_window_t root = connection.rootWindow();
    std::vector<uint32_t> reached;
    for (xcb_window_t parent = root; reached.size() < deepestWindow;) {
        auto inside =
            x11Reply(raw, xcb_translate_coordinates_reply, xcb_translate_coordinates(raw, root, parent, x, y));
        if (!inside || inside->child == XCB_WINDOW_NONE) break;
        parent = inside->child;
        reached.push_back(parent);
    }
    return reached;
}

} // namespace

X11Windows::X11Windows() : connection_(X11Connection::shared()) {}

X11Windows::X11Windows(std::shared_ptr<X11Connection> connection) : connection_(std::move(connection)) {}

std::vector<WindowInfo> X11Windows::list() {
    DisplayLayout layout = X11Displays::read(*connection_);
    std::vector<uint32_t> ids = clientWindows(*connection_);
    std::vector<std::unique_ptr<WindowRequest>> requests;
    requests.reserve(ids.size());
    for (uint32_t id : ids) requests.push_back(std::make_unique<WindowRequest>(*connection_, id));
    std::vector<WindowInfo> windows;
    for (auto& request : requests)
        if (auto info = request->receive(layout)) windows.push_back(std::move(*info));
    connection_->throwIfFailed("listing the windows");
    return windows;
}

std::optional<uint32_t> X11Windows::pressedWindow(Point point, const std::vector<uint32_t>& candidates) {
    try {
        const Point at = X11Displays::read(*connection_).rootPoint(point);
        const auto x = int16_t(std::floor(at.x)), y = int16_t(std::floor(at.y));
        const std::vector<uint32_t> reached = windowsAt(*connection_, x, y);
        if (reached.empty()) return std::nullopt;
        for (uint32_t window : reached)
            if (std::find(candidates.begin(), candidates.end(), window) != candidates.end()) return window;
        for (uint32_t candidate : candidates) {
            if (connection_->topLevelAncestor(candidate) != reached.front()) continue;
            auto frame = FrameRequest(*connection_, candidate).rootFrame();
            if (frame && frame->contains({double(x), double(y)})) return candidate;
        }
        connection_->throwIfFailed("finding the window at a point");
        return std::nullopt;
    } catch (const X11Error&) {
        return std::nullopt;
    }
}

bool X11Windows::noneShows(const std::vector<uint32_t>& windowIDs) {
    xcb_connection_t* raw = connection_->get();
    for (uint32_t id : windowIDs) {
        const uint32_t top = connection_->topLevelAncestor(id);
        if (top == 0) continue;
        auto attributes = x11Reply(raw, xcb_get_window_attributes_reply, xcb_get_window_attributes(raw, top));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) return false;
    }
    return true;
}

std::optional<Rect> X11Windows::frame(uint32_t windowID) {
    try {
        DisplayLayout layout = X11Displays::read(*connection_);
        auto rootFrame = FrameRequest(*connection_, windowID).rootFrame();
        if (!rootFrame || rootFrame->isEmpty()) return std::nullopt;
        return layout.globalRect(rootFrame->x, rootFrame->y, rootFrame->width, rootFrame->height);
    } catch (const X11Error&) {
        return std::nullopt;
    }
}

} // namespace Platform
