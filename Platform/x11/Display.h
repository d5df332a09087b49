#pragma once

// The displays of the X session as the rest of the system sees them: plain values in points, in the global
// coordinate spaces (see Geometry.h). Built by X11Displays; safe to copy between threads.

#include "Platform/foundation/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

struct Display {
    // Stable for the X session (the RandR monitor's name atom); never 0.
    uint32_t id = 0;
    // The monitor's name as the server gives it ("DP-1", "screen").
    std::string name;
    // Global bottom-left coordinates: the primary display's frame is (0, 0, width, height).
    Rect frame;
    // The same rectangle in global top-left coordinates.
    Rect bounds;
    // Pixels per point.
    double backingScale = 1;
    bool isPrimary = false;

    bool operator==(const Display&) const = default;
};

// The displays at one moment and the mapping between the X root window's pixels and global points.
struct DisplayLayout {
    // The primary display first, then the others in the server's order. Empty only for a hand-made layout.
    std::vector<Display> displays;
    // Root-window pixel position of the primary display's top-left corner, which is global top-left (0, 0).
    double rootOriginX = 0;
    double rootOriginY = 0;
    double backingScale = 1;
    // The part of the screen the desktop leaves to windows (without its panels and docks), in global top-left
    // points; none when the desktop does not say.
    std::optional<Rect> workArea;

    // The first display with this id, or nullptr.
    const Display* display(uint32_t id) const;
    // The primary ("main") display, or nullptr when none is marked primary.
    const Display* mainDisplay() const;
    // The display's bounds less the desktop's panels and docks: its bounds cut to the work area, or its whole
    // bounds when there is no work area or it leaves nothing of this display.
    Rect visibleBounds(const Display& display) const;

    // Root-window pixels to global top-left points, and back.
    Point globalPoint(double rootX, double rootY) const;
    Rect globalRect(double rootX, double rootY, double width, double height) const;
    Point rootPoint(Point global) const;

    bool operator==(const DisplayLayout&) const = default;
};

} // namespace Platform
