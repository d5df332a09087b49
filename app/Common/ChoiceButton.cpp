#include "app/Common/ChoiceButton.h"

namespace App {

ChoiceButton::ChoiceButton(Kind kind, bool on, QWidget* parent)
    : QAbstractButton(parent), AccessibleChoice(kind), on_(on) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void ChoiceButton::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    announceChosenChange(*this);
    update();
}

} // namespace App
