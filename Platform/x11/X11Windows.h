#pragma once

// The session's application windows, with their frames in global top-left points.
//
// With a window manager the list is its EWMH client list (_NET_CLIENT_LIST, in the order the manager keeps);
// without one (a bare X server) it is the root's viewable top-level children that are not override-redirect
// (menus and tooltips are). A frame includes the window's X border and the decorations the manager announces in
// _NET_FRAME_EXTENTS, so it is what the user sees as the window.

#include "Platform/foundation/Geometry.h"
#include "Platform/x11/Display.h"
#include "Platform/x11/X11Connection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

struct WindowInfo {
    // The client window's X id.
    uint32_t id = 0;
    // _NET_WM_NAME, else WM_NAME; may be empty. UTF-8 as given (it may hold invalid bytes).
    std::string title;
    // The owning application's name: the class part of WM_CLASS, else its instance part; may be empty.
    std::string ownerName;
    // _NET_WM_PID when the client sets it.
    std::optional<uint32_t> processID;
    // Global top-left points, decorations included.
    Rect frame;
    // Mapped and viewable.
    bool isOnScreen = false;

    bool operator==(const WindowInfo&) const = default;
};

// Queries over one connection (the shared one unless given). Every call blocks for a few round trips and is safe
// from any thread; a window that closes during a call is left out rather than reported.
class X11Windows {
public:
    // Throws X11Error when no X server can be reached.
    X11Windows();
    explicit X11Windows(std::shared_ptr<X11Connection> connection);

    // Throws X11Error when the connection broke.
    std::vector<WindowInfo> list();
    // The window's current frame; nullopt when it is gone, its frame is empty, or the connection broke.
    std::optional<Rect> frame(uint32_t windowID);
    // Whether none of these windows shows any more: each is unmapped or gone, and so is the frame a window manager
    // put it in, which the manager takes away only a moment after the window itself. True when the connection broke.
    bool noneShows(const std::vector<uint32_t>& windowIDs);
    // Which of `candidates` a press at `point` (global top-left points) lands on as the server stacks the windows now:
    // one the press reaches (the topmost window there that takes the pointer, and each window inside it down to the
    // deepest), or one whose window manager's decorations it reaches (the frame on top there holds the window, and
    // the point is within the extents the window announces). A window another covers there, or whose input shape
    // lets the pointer through, is not pressed. nullopt over any other window or the bare root, or when the
    // connection broke.
    std::optional<uint32_t> pressedWindow(Point point, const std::vector<uint32_t>& candidates);

private:
    std::shared_ptr<X11Connection> connection_;
};

} // namespace Platform
