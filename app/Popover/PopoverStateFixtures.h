#pragma once

// The fixed popover states the render mode draws, one per look of the popover: idle, the permission checklist,
// the two disk-space banners, the update banner and the window picker. Every state starts from the same common
// values ("idle" is exactly them) and changes a few fields.

#include "app/Popover/PopoverViewState.h"

#include <string>
#include <utility>
#include <vector>

namespace App::PopoverStateFixtures {

using Named = std::pair<std::string, PopoverViewState>;

// idle, permissions, disk-warn, disk-block, updating, window-mode; built once.
const std::vector<Named>& all();
// The values every state starts from, the live render's included.
PopoverViewState common();
PopoverViewState permissions();
PopoverViewState windowMode();

} // namespace App::PopoverStateFixtures
