#include "app/Popover/PopupLookButton.h"

#include "app/Common/PMFont.h"
#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace App {
namespace {

constexpr double popupPadLeading = 11;
constexpr double popupPadTrailing = 8;
constexpr double popupPadY = 5;
constexpr double popupGap = 6;
constexpr double popupChevron = 8;

// Qt reads every button as a command to press: a name with nothing to open would read as one that does nothing.
class PopupLookReading : public QAccessibleWidget {
public:
    explicit PopupLookReading(PopupLookButton* button) : QAccessibleWidget(button) {}

    QAccessible::Role role() const override { return opensMenu() ? QAccessible::ButtonMenu : QAccessible::StaticText; }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (opensMenu()) state.hasPopup = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) return button()->text();
        return text;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (opensMenu() && widget()->isEnabled()) names << pressAction();
        return names << QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        if (name != pressAction()) return QAccessibleWidget::doAction(name);
        if (opensMenu() && widget()->isEnabled()) button()->click();
    }

private:
    PopupLookButton* button() const { return static_cast<PopupLookButton*>(widget()); }
    bool opensMenu() const { return isValid() && button()->menu() != nullptr; }
};

QAccessibleInterface* popupLookReading(const QString&, QObject* object) {
    auto* button = dynamic_cast<PopupLookButton*>(object);
    return button != nullptr ? new PopupLookReading(button) : nullptr;
}

} // namespace

PopupLookButton::PopupLookButton(const QString& title, const PMPalette& palette, QWidget* parent)
    : QAbstractButton(parent), palette_(palette) {
    static const bool readingInstalled = [] {
        QAccessible::installFactory(popupLookReading);
        return true;
    }();
    (void)readingInstalled;
    setText(title);
    setAccessibleName(title);
    setFont(PMFont::make(12));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void PopupLookButton::setTitle(const QString& title) {
    if (title == text()) return;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

void PopupLookButton::setMenu(QMenu* menu) {
    menu_ = menu;
    menu->setParent(this, menu->windowFlags());
    setFocusPolicy(Qt::TabFocus);
    // Sized to its content: the menu's label is never cut.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { menu_->popup(mapToGlobal(QPoint(0, height()))); });
    update();
}

QSize PopupLookButton::sizeHint() const {
    QFontMetricsF metrics(font());
    double width = popupPadLeading + metrics.horizontalAdvance(text()) + popupGap + popupChevron + popupPadTrailing;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(metrics.height() + 2 * popupPadY))};
}

QSize PopupLookButton::minimumSizeHint() const {
    if (menu_) return sizeHint();
    return {static_cast<int>(popupPadLeading + popupGap + popupChevron + popupPadTrailing + 20), sizeHint().height()};
}

void PopupLookButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PopoverStyle::roundedRect(painter, rect(), 6, palette_.ctrlBg, palette_.ctrlBorder, 0.5);
    QFontMetricsF metrics(font());
    double room = width() - popupPadLeading - popupGap - popupChevron - popupPadTrailing;
    QString title = metrics.elidedText(text(), Qt::ElideRight, room);
    double textWidth = metrics.horizontalAdvance(title);
    painter.setFont(font());
    painter.setPen(palette_.text);
    painter.drawText(QRectF(popupPadLeading, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    PMSymbol::paint(
        painter,
        QRectF(popupPadLeading + textWidth + popupGap, (height() - popupChevron) / 2, popupChevron, popupChevron),
        "chevron.down", palette_.text);
}

} // namespace App
