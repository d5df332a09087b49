#pragma once

// Where and how large the drawn pointer appears on an output frame. Top-left origin, y downwards, output pixels.

#include "Editor/Foundation/Geometry.h"

#include <optional>

namespace Editor::CursorOverlayGeometry {

// Output pixels per source pixel for a crop `cropRect` shown in `contentRect`; 0 when it cannot be worked out
// (a side that is not finite or not above 0).
double displayScale(const Rect& contentRect, const Rect& cropRect);

// The pointer's base glyph size before the user's size factor: 20 pixels at a display scale of 1.
double glyphSize(double displayScale, double sizeFactor);

// The crop `cropRect` fitted into `contentRect`, keeping its shape, centred (a side of 1 or less divides as 1).
Rect fittedRect(const Rect& contentRect, const Rect& cropRect);

// A position in track pixels mapped onto the frame: to source pixels by the source-to-track ratio, shifted by the
// crop, scaled into the fitted rectangle, then held within the frame (0 … width, 0 … height).
Point framePosition(Point trackPoint, Size trackSize, Size sourceSize, const Rect& cropRect, const Rect& contentRect,
                    Size frameSize);

} // namespace Editor::CursorOverlayGeometry
