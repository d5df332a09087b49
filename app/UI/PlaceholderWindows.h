#pragma once

// Plain stand-ins for the windows that are not built yet (the popover's content, the library, Settings and the
// first-run window): each does the little the controller relies on, with real controls a person can use, so the
// application can be started, driven and tested end to end until the real window takes its factory's place.

#include "app/UI/WindowFactories.h"

namespace App::PlaceholderWindows {

// Every window factory but the recorder's.
WindowFactories factories();

} // namespace App::PlaceholderWindows
