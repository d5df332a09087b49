#pragma once

// How a video stream's display matrix turns its stored picture upright. Only Platform's media files use it.

struct AVStream;

namespace Platform {

// Quarter turns and mirrors only (a matrix with any other angle counts as upright). In picture coordinates with
// y down, a stored pixel (x, y) lands at (m11 x + m21 y, m12 x + m22 y): the layout of QTransform.
struct UprightTurn {
    int m11 = 1, m12 = 0, m21 = 0, m22 = 1;
    int rotationDegrees = 0; // clockwise: 0, 90, 180 or 270

    bool mirrored() const { return m11 * m22 - m12 * m21 < 0; }
};

UprightTurn uprightTurn(const AVStream& stream);

} // namespace Platform
