#pragma once

// The session's displays, read from RandR monitors.
//
// Global coordinates have their origin at the primary monitor, not at the root window's corner: with a monitor
// left of or above the primary one, the root's (0, 0) is somewhere else. Points are pixels divided by the backing
// scale, which comes from the X resources' "Xft.dpi" (96 dpi is scale 1; no entry means 1).

#include "Platform/x11/Display.h"
#include "Platform/x11/X11Connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// A RandR monitor as the server reports it, in root-window pixels.
struct X11Monitor {
    uint32_t nameAtom = 0;
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
};

struct X11Displays {
    // The current layout over the shared connection. Blocks for two round trips; safe from any thread.
    // Throws X11Error when no X server can be reached.
    static DisplayLayout current();
    static DisplayLayout read(X11Connection& connection);

    // The layout of these monitors: the one marked primary (else the first) defines the origin and comes first.
    // No monitors gives an empty layout.
    static DisplayLayout layout(const std::vector<X11Monitor>& monitors, double backingScale);

    // The work area of the current desktop (`desktop`, else the first) in the words of the root's _NET_WORKAREA, in
    // root pixels (only x, y, width and height are set); nullopt when the list has no whole entry for it or the
    // entry is empty.
    static std::optional<X11Monitor> workArea(const std::vector<uint32_t>& words, std::optional<uint32_t> desktop);

    // The backing scale that the RESOURCE_MANAGER text asks for: its "Xft.dpi" over 96, or 1.
    static double backingScale(const std::string& resources);
};

} // namespace Platform
