#include "app/Common/PopupLookButton.h"

#include "app/Common/MenuPlacement.h"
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
// A borderless name stands as high as the panel's other one-line controls.
constexpr double borderlessPadY = 3.5;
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

PopupLookButton::PopupLookButton(const QString& title, const PMPalette& palette, QWidget* parent, Look look)
    : QAbstractButton(parent), palette_(palette), look_(look) {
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
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (menu_) MenuPlacement::openNextTo(*menu_, *this);
    });
}

void PopupLookButton::setTitle(const QString& title) {
    if (title == text()) return;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

void PopupLookButton::setMenu(QMenu* menu) {
    if (menu == menu_) return;
    if (menu_) {
        // It may be the sender of the pick that replaced it: it goes once the pick is handled.
        menu_->hide();
        menu_->deleteLater();
    }
    menu_ = menu;
    if (menu_) menu_->setParent(this, menu_->windowFlags());
    setFocusPolicy(menu_ ? Qt::TabFocus : Qt::NoFocus);
    setSizePolicy(elides() ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

double PopupLookButton::padding() const {
    // Without a frame the title lines up with what stands beside it.
    return look_ == Look::framed ? popupPadLeading + popupPadTrailing : 0;
}

QSize PopupLookButton::sizeHint() const {
    QFontMetricsF metrics(font());
    double width = padding() + metrics.horizontalAdvance(text()) + popupGap + popupChevron;
    const double padY = look_ == Look::framed ? popupPadY : borderlessPadY;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(metrics.height() + 2 * padY))};
}

QSize PopupLookButton::minimumSizeHint() const {
    if (!elides()) return sizeHint();
    return {static_cast<int>(padding() + popupGap + popupChevron + 20), sizeHint().height()};
}

void PopupLookButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double leading = look_ == Look::framed ? popupPadLeading : 0;
    if (look_ == Look::framed) PopoverStyle::roundedRect(painter, rect(), 6, palette_.ctrlBg, palette_.ctrlBorder, 0.5);
    QFontMetricsF metrics(font());
    double room = width() - padding() - popupGap - popupChevron;
    QString title = metrics.elidedText(text(), Qt::ElideRight, room);
    double textWidth = metrics.horizontalAdvance(title);
    const QColor ink = isEnabled() ? palette_.text : palette_.faint;
    painter.setFont(font());
    painter.setPen(ink);
    painter.drawText(QRectF(leading, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    PMSymbol::paint(painter,
                    QRectF(leading + textWidth + popupGap, (height() - popupChevron) / 2, popupChevron, popupChevron),
                    "chevron.down", ink);
    if (hasFocus()) PopoverStyle::focusRing(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, palette_.text);
}

} // namespace App
