#pragma once

// A painted button that stands for one choice its owner keeps (an option of a group, a tab): reached with Tab, with
// the pointing hand over it, and read by a screen reader as its kind. A click asks its owner for the choice; the
// button shows it chosen only when the owner says so, through `setOn`.
//
// GUI thread only.

#include "app/Common/AccessibleChoice.h"

#include <QAbstractButton>

namespace App {

class ChoiceButton : public QAbstractButton, public AccessibleChoice {
public:
    ChoiceButton(Kind kind, bool on, QWidget* parent);

    bool isOn() const { return on_; }
    // Repaints it and tells screen readers, when `on` is news.
    void setOn(bool on);

    bool isAccessibleChosen() const override { return on_; }

private:
    bool on_;
};

} // namespace App
