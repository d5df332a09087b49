#include "app/Common/AccessibleChoice.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

namespace App {
namespace {

QAccessible::Role choiceRole(AccessibleChoice::Kind kind) {
    switch (kind) {
    case AccessibleChoice::Kind::switchControl:
        return QAccessible::CheckBox;
    case AccessibleChoice::Kind::option:
        return QAccessible::RadioButton;
    case AccessibleChoice::Kind::tab:
        return QAccessible::PageTab;
    }
    return QAccessible::Button;
}

// Asks the button for its state on every call: the owner moves it at any time.
class ChoiceInterface : public QAccessibleWidget {
public:
    ChoiceInterface(QAbstractButton* button, AccessibleChoice::Kind kind)
        : QAccessibleWidget(button, choiceRole(kind)), kind_(kind) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (!isValid()) return state;
        const auto* choice = dynamic_cast<const AccessibleChoice*>(object());
        bool chosen = choice != nullptr && choice->isAccessibleChosen();
        if (kind_ == AccessibleChoice::Kind::tab) {
            state.selectable = true;
            state.selected = chosen;
        } else {
            state.checkable = true;
            state.checked = chosen;
        }
        if (button()->isDown()) state.pressed = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) return button()->text();
        return text;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) {
            names << pressAction();
            if (kind_ == AccessibleChoice::Kind::switchControl) names << toggleAction();
        }
        return names << QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        if (name != pressAction() && name != toggleAction()) return QAccessibleWidget::doAction(name);
        // A click as the pointer makes it: the owner hears of it and moves the button itself.
        if (widget()->isEnabled()) button()->animateClick();
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    AccessibleChoice::Kind kind_;
};

QAccessibleInterface* choiceInterface(const QString&, QObject* object) {
    auto* button = qobject_cast<QAbstractButton*>(object);
    const auto* choice = dynamic_cast<const AccessibleChoice*>(object);
    if (button == nullptr || choice == nullptr || !choice->accessibleKind()) return nullptr;
    return new ChoiceInterface(button, *choice->accessibleKind());
}

} // namespace

AccessibleChoice::AccessibleChoice(std::optional<Kind> kind) : kind_(kind) {
    static const bool installed = [] {
        QAccessible::installFactory(choiceInterface);
        return true;
    }();
    (void)installed;
}

void AccessibleChoice::readAsChoice(QAbstractButton& button) {
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(&button);
    if (reading != nullptr && dynamic_cast<ChoiceInterface*>(reading) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(reading));
}

void AccessibleChoice::announceChosenChange(QAbstractButton& button) const {
    if (!kind_) return;
    QAccessible::State changed;
    if (*kind_ == Kind::tab)
        changed.selected = true;
    else
        changed.checked = true;
    QAccessibleStateChangeEvent event(&button, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace App
