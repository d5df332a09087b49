#pragma once

// One still picture of part of the X screen, as the screen shows it (every window on top, no pointer): the
// reference pictures of the capture proofs and the popover's display thumbnails.

#include "Platform/foundation/Geometry.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace Platform {

struct X11Screenshot {
    // The pixels of `globalRect` (global top-left points) of the session's screen, scaled to `width` × `height`
    // pixels (smoothly; no scaling when they equal the rectangle's pixel size). Blocks for one round trip over the
    // shared connection; safe from any thread. Throws X11Error without an X server or when the server refuses
    // the copy (a rectangle outside the root window, say).
    static QImage capture(const Rect& globalRect, int width, int height);

    // The same of the display with this id, whole. Throws X11Error also when no display has the id.
    static QImage captureDisplay(uint32_t displayID, int width, int height);

    // The same without `excluded` windows (X window ids, any window of a top-level one): the screen as it would
    // show were they not mapped, what lies under them read from the other windows' own pixmaps, as a take leaves
    // them out. From the first such call on, the process keeps every top-level window redirected (the server still
    // draws the screen). Throws X11Error also when the server has no Composite or MIT-SHM.
    static QImage captureDisplay(uint32_t displayID, int width, int height, const std::vector<uint32_t>& excluded);
};

} // namespace Platform
