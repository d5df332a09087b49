#pragma once

// Return and Enter press the focused button, as Space does, in the windows and views that ask for it. Qt's own buttons
// take only Space (a push button takes Return only as a dialog's default), so the painted buttons, tabs, switches and
// menu buttons of those windows would otherwise do nothing under the key a person presses first. One filter on the
// application serves every window that asks; a window that asks again changes nothing.
//
// A press is a click, once per press of the key (a held key does not repeat it), and only without modifiers (the
// keypad's Enter counts). Qt's push buttons, check boxes, radio and tool buttons keep their own keys.
//
// GUI thread only.

class QWidget;

namespace App::ButtonKeys {

// From now on, Return and Enter press the focused button inside `area` (a window, or a view that may be shown in
// any window) while it lives.
void pressOnReturn(QWidget& area);

} // namespace App::ButtonKeys
