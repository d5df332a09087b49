#pragma once

// A grid of options (ChoiceButtons) that is one Tab stop, as a group of radio buttons is: Tab comes to the chosen
// option (or, while none is, to the one last focused) and goes on from there to the control after the group. Within
// it the arrows move the focus along the grid, Home and End to its first and last option, without choosing; Space
// and Return press the focused option as a click does, and its owner chooses it.
//
// Only the group's stop takes Tab; it keeps the place in the window's focus chain that the group holds, so an order
// put on the chain (see FocusOrder) counts the group once. A screen reader finds the options inside a grouping of the
// group's name.
//
// GUI thread only.

#include <QList>
#include <QWidget>

class QKeyEvent;

namespace App {

class ChoiceButton;

class ChoiceGroup : public QWidget {
    Q_OBJECT

public:
    // `columns`: the options of a row (above 0); `spacing`: the gap between options in pixels. `name`: what a reader
    // calls the group.
    ChoiceGroup(int columns, int spacing, const QString& name, QWidget* parent);

    // Adds `option` after the others, in reading order; the group becomes its parent.
    void add(ChoiceButton* option);
    // Turns the option at `chosen` (in the order added) on and every other off, all of them for -1; while the focus
    // is elsewhere, Tab next comes to the chosen one.
    void setChosen(int chosen);

    // Whether `focus` is an option of a group that moves its focus under `key` (an application's key handling leaves
    // such a key to it).
    static bool takesKey(const QWidget& focus, const QKeyEvent& key);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The option `key` moves the focus to from `from`; -1 for a key the group does not take.
    int target(int key, int from) const;
    // Makes `option` the group's only Tab stop, in the chain's place of the one before.
    void makeStop(ChoiceButton* option);

    int columns_;
    QList<ChoiceButton*> options_;
    ChoiceButton* stop_ = nullptr;
};

} // namespace App
