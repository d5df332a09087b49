#pragma once

// How a keyboard shortcut is written wherever the application shows one: as Linux desktops write it, the
// modifiers by name in the order Ctrl, Alt, Shift, Super, then the key, joined by "+" ("Ctrl+Shift+R"); as
// keycaps, the same names one per cap ("Ctrl", "Shift", "R"). Only a sequence's first combination counts: the
// application's shortcuts are single chords.

#include <QKeySequence>
#include <QString>
#include <QStringList>

namespace App::ShortcutText {

// "Ctrl+Shift+R"; empty for an empty sequence.
QString text(const QKeySequence& shortcut);
// {"Ctrl", "Shift", "R"}; empty for an empty sequence.
QStringList keycaps(const QKeySequence& shortcut);

} // namespace App::ShortcutText
