#pragma once

// The popover's microphone and camera rows: each a switch row and, while switched on, an indented block under
// its title. The microphone's block names the microphone (a menu when there are two or more) over the live level
// meter, or a warning with a way to the settings when access is missing; the camera's shows a round preview
// beside the camera's name.
//
// GUI thread only.

#include "app/Popover/PopoverSectionInputs.h"

#include <array>

namespace App::PopoverDeviceRows {

// One weight per bar of the microphone meter.
inline constexpr std::array<double, 17> meterWeights = {0.35, 0.6,  0.45, 0.8,  1.0, 0.7,  0.9, 0.55, 1.0,
                                                        0.65, 0.85, 0.5,  0.95, 0.6, 0.75, 0.4, 0.7};

QWidget* micRow(const PopoverSectionInputs& parts);
QWidget* cameraRow(const PopoverSectionInputs& parts);

} // namespace App::PopoverDeviceRows
