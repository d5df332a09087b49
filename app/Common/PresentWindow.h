#pragma once

// Brings a top-level window before the person who asked for it: shown, out of the minimised state, raised above the
// application's other windows and given the keyboard. `show()` alone leaves a minimised window minimised, so every
// place that shows a window again on request (the status menu's Library… and Settings…, a second start, a project
// whose editor is already open) goes through here.
//
// GUI thread. Returns at once: the window manager carries the request out as it sees fit.

class QWidget;

namespace App {

void presentWindow(QWidget& window);

} // namespace App
