#pragma once

#include "Editor/Foundation/Clamping.h"
#include "Editor/Look/SerializableColor.h"

#include <QColor>

namespace Editor {

// A stored colour as Qt's sRGB colour; components outside 0 … 1 (or NaN) are held at the nearest end, since Qt
// refuses them rather than clamping.
inline QColor toQColor(const SerializableColor& color, double alphaFactor = 1) {
    return QColor::fromRgbF(float(clampedToRange(color.red, 0, 1)), float(clampedToRange(color.green, 0, 1)),
                            float(clampedToRange(color.blue, 0, 1)),
                            float(clampedToRange(color.alpha * alphaFactor, 0, 1)));
}

} // namespace Editor
