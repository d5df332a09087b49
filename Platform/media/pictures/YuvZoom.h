#pragma once

// A zoom of a YUV 4:2:0 picture: each plane scaled about an anchor with bilinear filtering, sampling at pixel
// centres and holding the edge samples beyond the picture, as QPainter's smooth transform does with a BGRA picture.
// A chroma sample stands at the centre of the two-by-two pixels it covers, so the chroma planes are scaled about the
// anchor in their own samples.
//
// Each source row is scaled across once and kept while the output rows that read it are blended down, so a 2×
// zoom filters half as many rows across as it writes. Stateless; any thread.

#include "Platform/media/pictures/YuvPicture.h"

namespace Platform {

// Draws `from` scaled by `scale` (above 0) about (`anchorX`, `anchorY`), in `from`'s pixels, into `to`, a picture of
// the same size.
void zoomYuv(const YuvPicture& from, YuvPicture& to, double anchorX, double anchorY, double scale);

} // namespace Platform
