#pragma once

// How a source's stored picture is turned upright for the frame compositor: the transform that stands it up with
// its upright bounds moved to start where the preferred transform's do, and the upright size. Shared by every
// composition that hands the compositor an instruction.

#include "Editor/Foundation/Geometry.h"
#include "Platform/media/composition/AffineTransform.h"

#include <QTransform>

namespace Editor::SourceGeometry {

// The stored picture's rectangle turned by its transform.
Rect uprightRect(Size naturalSize, const Platform::AffineTransform& preferredTransform);
// The preferred transform preceded by a move of the upright rectangle's origin to (0, 0).
QTransform normalizedTransform(Size naturalSize, const Platform::AffineTransform& preferredTransform);
// The upright size, without any minimum.
Size normalizedSize(Size naturalSize, const Platform::AffineTransform& preferredTransform);
// The upright size with each side at least 2, as the output size is worked out from.
Size sourceSize(Size naturalSize, const Platform::AffineTransform& preferredTransform);

QTransform toQTransform(const Platform::AffineTransform& transform);

} // namespace Editor::SourceGeometry
