#pragma once

// The focus across a part of a window made again (a panel rebuilt for a new shape of its state). Deleting the part
// takes the focus with it, to no control at all: a person on a switch that adds rows, or on a choice that changes
// what the panel offers, would find Tab and Space doing nothing. Noted before the part goes, the focus goes
// afterwards to the control made in place of the focused one: the same object name and the same accessible name,
// what a reader tells the two apart by. Nothing is noted when the focus was elsewhere.
//
// GUI thread only.

#include <QString>

class QWidget;

namespace App {

// The control of `part`'s window that has (or, the window being inactive, will have) the focus, when it lies under
// `part`; none otherwise or for a null part.
QWidget* focusedControlUnder(const QWidget* part);

class RemadeFocus {
public:
    // Notes the control of `part`'s window that has (or, the window being inactive, will have) the focus, when it
    // lies under `part`; none for a null part.
    explicit RemadeFocus(const QWidget* part);

    // Whether the focus was under the part.
    bool held() const { return held_; }
    // Focuses the first control under `part` that stands where the noted one stood and can take the focus; false
    // when none does (or nothing was noted).
    bool restoreUnder(const QWidget& part) const;

private:
    bool held_ = false;
    QString name_;
    QString reading_;
};

} // namespace App
