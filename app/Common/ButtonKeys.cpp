#include "app/Common/ButtonKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace App::ButtonKeys {

namespace {

// Marks an area whose buttons Return presses; a property dies with its widget.
constexpr const char* areaMark = "pallimorReturnPresses";

class ReturnFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !pressesOnReturn(*button)) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool activates = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!activates || (key->modifiers() & ~Qt::KeypadModifier)) return false;
        if (!key->isAutoRepeat()) button->click();
        return true;
    }

private:
    static bool pressesOnReturn(const QAbstractButton& button) {
        if (qobject_cast<const QPushButton*>(&button) || qobject_cast<const QCheckBox*>(&button) ||
            qobject_cast<const QRadioButton*>(&button) || qobject_cast<const QToolButton*>(&button))
            return false;
        return button.hasFocus() && button.isEnabled() && insideMarkedArea(button);
    }

    static bool insideMarkedArea(const QWidget& button) {
        for (const QWidget* at = &button; at; at = at->parentWidget())
            if (at->property(areaMark).toBool()) return true;
        return false;
    }
};

} // namespace

void pressOnReturn(QWidget& area) {
    static QPointer<ReturnFilter> filter;
    if (!filter) {
        filter = new ReturnFilter(qApp);
        qApp->installEventFilter(filter);
    }
    area.setProperty(areaMark, true);
}

} // namespace App::ButtonKeys
