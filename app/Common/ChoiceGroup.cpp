#include "app/Common/ChoiceGroup.h"

#include "app/Common/ChoiceButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGridLayout>
#include <QKeyEvent>

#include <algorithm>

namespace App {
namespace {

QAccessibleInterface* choiceGroupInterface(const QString&, QObject* object) {
    auto* group = qobject_cast<ChoiceGroup*>(object);
    return group ? new QAccessibleWidget(group, QAccessible::Grouping) : nullptr;
}

// The keypad's arrows count as the others; any other modifier leaves the key to the window.
bool unmodifiedKey(const QKeyEvent& key) { return !(key.modifiers() & ~Qt::KeypadModifier); }

bool movesInGroup(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

ChoiceGroup::ChoiceGroup(int columns, int spacing, const QString& name, QWidget* parent)
    : QWidget(parent), columns_(std::max(1, columns)) {
    static const bool installed = [] {
        QAccessible::installFactory(choiceGroupInterface);
        return true;
    }();
    (void)installed;
    setAccessibleName(name);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(spacing);
}

void ChoiceGroup::add(ChoiceButton* option) {
    const auto at = int(options_.size());
    static_cast<QGridLayout*>(layout())->addWidget(option, at / columns_, at % columns_);
    options_.append(option);
    option->installEventFilter(this);
    if (!stop_ || (option->isOn() && !stop_->isOn()))
        makeStop(option);
    else
        option->setFocusPolicy(Qt::NoFocus);
}

void ChoiceGroup::setChosen(int chosen) {
    for (int i = 0; i < int(options_.size()); ++i) options_[i]->setOn(i == chosen);
    if (chosen < 0 || chosen >= int(options_.size())) return;
    // While the focus is in the group, Tab stays with it: the person moved there.
    const QWidget* focus = window()->focusWidget();
    if (std::find(options_.cbegin(), options_.cend(), focus) == options_.cend()) makeStop(options_[chosen]);
}

bool ChoiceGroup::takesKey(const QWidget& focus, const QKeyEvent& key) {
    const auto* group = qobject_cast<const ChoiceGroup*>(focus.parentWidget());
    if (!group || !unmodifiedKey(key) || !movesInGroup(key.key())) return false;
    return std::find(group->options_.cbegin(), group->options_.cend(), &focus) != group->options_.cend();
}

bool ChoiceGroup::eventFilter(QObject* watched, QEvent* event) {
    const auto found = std::find(options_.cbegin(), options_.cend(), watched);
    if (found == options_.cend()) return false;
    ChoiceButton* option = *found;
    const auto at = int(found - options_.cbegin());
    if (event->type() == QEvent::FocusIn) {
        makeStop(option);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!unmodifiedKey(*key) || !movesInGroup(key->key())) return false;
    // Taken even at the grid's edge: a button passes an arrow it does not use on as Tab, out of the group.
    const int to = target(key->key(), at);
    if (to != at) {
        makeStop(options_[to]);
        options_[to]->setFocus(Qt::TabFocusReason);
    }
    return true;
}

int ChoiceGroup::target(int key, int from) const {
    const int last = int(options_.size()) - 1;
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    if (mirrored && (key == Qt::Key_Left || key == Qt::Key_Right))
        key = key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
    switch (key) {
    // Across the ends of rows, in reading order, so that one arrow reaches every option.
    case Qt::Key_Left:
        return std::max(0, from - 1);
    case Qt::Key_Right:
        return std::min(last, from + 1);
    case Qt::Key_Up:
        return from - columns_ >= 0 ? from - columns_ : from;
    case Qt::Key_Down:
        return from + columns_ <= last ? from + columns_ : from;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return last;
    default:
        return -1;
    }
}

void ChoiceGroup::makeStop(ChoiceButton* option) {
    if (option == stop_) return;
    option->setFocusPolicy(Qt::TabFocus);
    if (stop_) {
        // Both must take Tab for Qt to chain them.
        QWidget::setTabOrder(stop_, option);
        stop_->setFocusPolicy(Qt::NoFocus);
    }
    stop_ = option;
}

} // namespace App
