#pragma once

// A picture's pixels handed to a converter or encoder that reads `Platform::PixelBuffer`.

#include "Platform/foundation/PixelBuffer.h"

#include <QImage>

namespace Editor {

// `frame`'s pixels lent without a copy: the image stays alive as long as the buffer. A frame that is not 32-bit BGRA
// in memory is converted first.
Platform::PixelBuffer lentPixels(const QImage& frame);

} // namespace Editor
