#pragma once

// How a painted button that stands for a state its owner keeps reads to a screen reader: a switch (on or off), one
// option of a group (chosen or not) or a window's tab (its page shown or not). Qt reads a button's state only from
// its own checked flag, and its "toggle" action flips that flag without a click, so the owner never hears of it and
// the button then reads a state nobody holds. A button that is also an AccessibleChoice reads with its kind's role
// and with the state the button reports, and every action a screen reader takes on it is a click, which reaches the
// owner as a press of the pointer does.
//
// GUI thread only.

#include <optional>

class QAbstractButton;

namespace App {

class AccessibleChoice {
public:
    enum class Kind {
        // Role check box; checkable, checked when on.
        switchControl,
        // Role radio button; checkable, checked when chosen.
        option,
        // Role page tab; selectable, selected when its page shows.
        tab,
    };

    // Without a kind the button reads as Qt reads a plain button (a command that shares a choice's look).
    explicit AccessibleChoice(std::optional<Kind> kind);
    virtual ~AccessibleChoice() = default;
    AccessibleChoice(const AccessibleChoice&) = delete;
    AccessibleChoice& operator=(const AccessibleChoice&) = delete;

    std::optional<Kind> accessibleKind() const { return kind_; }
    // On, chosen or shown.
    virtual bool isAccessibleChosen() const = 0;

protected:
    // Tells screen readers that `button`'s `isAccessibleChosen` changed.
    void announceChosenChange(QAbstractButton& button) const;
    // For a button whose base class names it in its own constructor: Qt made the button's reading then, before the
    // button was a choice, and keeps it. Called in the constructor's body, it drops that reading for the choice's.
    static void readAsChoice(QAbstractButton& button);

private:
    std::optional<Kind> kind_;
};

} // namespace App
