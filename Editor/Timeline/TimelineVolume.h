#pragma once

#include "Editor/Foundation/Clamping.h"

namespace Editor {

// The loudest any volume of a timeline plays (a clip's microphone and system sound, a voice or music clip): the level
// as recorded, a gain of 1. Every edit holds a volume within 0 and this, and a control that sets one runs over that
// range.
inline constexpr double loudestVolume = 1.0;

// `volume` as an edit holds it: within silence and `loudestVolume`, a NaN silent.
inline double heldVolume(double volume) { return clampedToRange(volume, 0, loudestVolume); }

} // namespace Editor
