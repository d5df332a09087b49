#pragma once

// A menu item that shows the keys which do the same beside its title ("Start Recording", then "Ctrl+Shift+R" on the
// right), in the words the application writes keys in everywhere. A menu shows an item's keys from its text after a
// tab, and a screen reader reads the whole text as the item's name, so a reader would hear the keys as part of the
// title; the item reads instead by its title alone, with the keys as its shortcut, where a reader tells them. A press
// through the reader closes the menu, as a pick with the pointer or the keyboard does, before the item runs.
//
// The keys are shown, not taken: whoever shows them takes them (an event filter, the desktop's grab), since an
// action's own shortcut would act only in its menu.
//
// GUI thread only.

#include <QAction>
#include <QString>

class QMenu;

namespace App {

class KeyedMenuItem : public QAction {
public:
    // Adds the item at the end of `menu`, which owns it; without keys it shows its title alone.
    static KeyedMenuItem* add(QMenu& menu, const QString& title, const QString& keys);

    const QString& title() const { return title_; }
    const QString& keys() const { return keys_; }

private:
    KeyedMenuItem(const QString& title, const QString& keys, QMenu& menu);

    QString title_;
    QString keys_;
};

} // namespace App
