#pragma once

// The editor's values (crop rectangles, gradient end points, pointer positions) use the platform's plain geometry.
// The axes are the caller's: each value type that stores one says which corner its origin is.

#include "Platform/foundation/Geometry.h"

namespace Editor {

using Platform::Point;
using Platform::Rect;
using Platform::Size;

} // namespace Editor
