#pragma once

// A rectangle of pixels on the X server, in the pixels of the window it is given for (the root's, mostly). Shared by
// the screen stream, its frames and the copying of their pixels.

namespace Platform {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The pixels both rectangles cover; an empty rectangle (all zero) when they do not overlap.
PixelRect intersection(const PixelRect& a, const PixelRect& b);

} // namespace Platform
