#pragma once

namespace Editor {

// At most `upper`, then at least `lower`. Stored settings can hold NaN, which fails every comparison: it ends at
// `lower`, never passes through unchanged.
inline double clampedToRange(double value, double lower, double upper) {
    if (value > upper) value = upper;
    return value >= lower ? value : lower;
}

} // namespace Editor
