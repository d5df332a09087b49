#pragma once

// The middle of the popover while no permission is missing: the Display / Window / Area control, the block of the
// chosen mode (display tiles, the window list or the area note), then the microphone, system-audio and camera
// rows between hairlines.
//
// GUI thread only.

#include "app/Popover/PopoverSectionInputs.h"

namespace App::PopoverCaptureSection {

// The window list's fixed height, and the height of one row with its gap: a list taller than the area scrolls.
inline constexpr int windowListHeight = 132;
inline constexpr int windowRowPitch = 34;

QWidget* make(const PopoverSectionInputs& parts);

// The width of each of `count` display tiles sharing the popover's row.
double displayTileWidth(size_t count);

} // namespace App::PopoverCaptureSection
