#pragma once

// A line of a menu that is not an item to pick: a hint under the items, or a heading over a group of them. It shows
// greyed, as a disabled item does; a screen reader reads it as text or as a heading, with nothing to press, where a
// disabled item would read as a menu item that cannot be pressed yet.
//
// GUI thread only.

#include <QAction>

class QMenu;

namespace App {

class MenuNote : public QAction {
public:
    enum class Kind { hint, heading };

    // Adds the note at the end of `menu`, which owns it.
    static MenuNote* add(QMenu& menu, const QString& text, Kind kind);

    Kind kind() const { return kind_; }

private:
    MenuNote(const QString& text, Kind kind, QMenu& menu);

    Kind kind_;
};

} // namespace App
