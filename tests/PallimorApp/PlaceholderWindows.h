#pragma once

// Plain stand-ins for the windows of the menu-bar controller (the popover's content, the library, Settings and the
// first-run window), for tests about the controller rather than the windows: each does the little the controller
// relies on, with real controls, and none reads a store, a device or the network.

#include "app/Common/WindowFactories.h"

namespace App::PlaceholderWindows {

// Every window factory but the recorder's.
WindowFactories factories();

} // namespace App::PlaceholderWindows
