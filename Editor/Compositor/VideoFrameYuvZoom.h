#pragma once

// The zoom of a styled frame drawn in YUV 4:2:0: each plane scaled about the zoom's anchor with bilinear filtering,
// sampling at pixel centres and holding the edge samples beyond the picture, as the BGRA road's smooth transform
// does. A chroma sample stands at the centre of the two-by-two pixels it covers, so the chroma planes are scaled
// about the anchor in their own samples.
//
// Stateless; any thread.

#include "Platform/media/YuvPicture.h"

#include <QPointF>

namespace Editor {

// Draws `from` scaled by `scale` (above 0) about `anchor` (in `from`'s pixels) into `to`, of the same size.
void zoomYuv(const Platform::YuvPicture& from, Platform::YuvPicture& to, QPointF anchor, double scale);

} // namespace Editor
