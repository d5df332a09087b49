#pragma once

// The popover's permission checklist, shown in place of the capture section while screen access is missing: a
// caption, one row per permission with "Allowed" or an "Open Settings" button, and the card that offers to
// relaunch the application.
//
// GUI thread only.

#include "app/Popover/PopoverParts.h"

namespace App::PopoverPermissionsSection {

QWidget* make(const PopoverParts& parts);

} // namespace App::PopoverPermissionsSection
