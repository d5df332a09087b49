#pragma once

// The popover's permission checklist, shown in place of the capture section while screen access is missing: a
// caption, one row per permission with "Allowed" or an "Open Settings" button, and the card that offers to
// relaunch the application.
//
// GUI thread only.

#include "app/Popover/PopoverSectionInputs.h"

namespace App::PopoverPermissionsSection {

QWidget* make(const PopoverSectionInputs& parts);

} // namespace App::PopoverPermissionsSection
