#include "app/Editor/Common/HoverHint.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace App {

namespace {
// Made on the first hint shown and kept for the life of the process.
HoverHintPanel* hintPanel = nullptr;
} // namespace

QString HoverHintPanel::text() const { return label_->text(); }

HoverHint::HoverHint(QWidget* control, const QString& text) : QObject(control), control_(control), text_(text) {
    pending_.setSingleShot(true);
    pending_.setInterval(delayMs);
    connect(&pending_, &QTimer::timeout, this, &HoverHint::show);
    control->installEventFilter(this);
    control->setAccessibleDescription(text);
}

HoverHint::~HoverHint() { cancel(); }

HoverHint* HoverHint::attach(QWidget* control, const QString& text) {
    if (auto* existing = control->findChild<HoverHint*>(QString(), Qt::FindDirectChildrenOnly)) {
        existing->setText(text);
        return existing;
    }
    return new HoverHint(control, text);
}

void HoverHint::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    if (control_) control_->setAccessibleDescription(text);
    if (isShown()) {
        if (text_.isEmpty())
            HoverHintPanel::shared().hide();
        else
            show();
    }
}

bool HoverHint::isShown() const {
    return HoverHintPanel::shared().owner() == this && HoverHintPanel::shared().window()->isVisible();
}

void HoverHint::arm() {
    pending_.start();
    installDismissal();
}

void HoverHint::cancel() {
    pending_.stop();
    removeDismissal();
    // A hint that never showed has nothing to hide: making the panel here would add a window while the editor
    // closes.
    if (hintPanel && hintPanel->owner() == this) hintPanel->hide();
}

void HoverHint::show() {
    // A drag, a slider or a menu being tracked holds a button: the hint would sit in its way.
    if (text_.isEmpty() || QApplication::mouseButtons() != Qt::NoButton) return;
    HoverHintPanel::shared().show(text_, QCursor::pos(), this);
}

void HoverHint::installDismissal() {
    if (dismissing_) return;
    qApp->installEventFilter(this);
    dismissing_ = true;
}

void HoverHint::removeDismissal() {
    if (!dismissing_) return;
    qApp->removeEventFilter(this);
    dismissing_ = false;
}

bool HoverHint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_) {
        switch (event->type()) {
        case QEvent::Enter:
            arm();
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            cancel();
            break;
        default:
            break;
        }
    }
    if (!dismissing_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton || button == Qt::RightButton) cancel();
        break;
    }
    case QEvent::KeyPress:
    case QEvent::Wheel:
        cancel();
        break;
    default:
        break;
    }
    return false; // the event still reaches its target
}

// --- The shared panel

HoverHintPanel::HoverHintPanel() {
    panel_ = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    panel_->setObjectName("hoverHint");
    panel_->setAttribute(Qt::WA_ShowWithoutActivating);
    panel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel_->setPalette(QToolTip::palette());
    panel_->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(panel_);
    layout->setContentsMargins(horizontalInset, verticalInset, horizontalInset, verticalInset);
    label_ = new QLabel(panel_);
    label_->setTextFormat(Qt::PlainText); // hints may name things from outside
    label_->setFont(QToolTip::font());
    label_->setWordWrap(false);
    layout->addWidget(label_);
}

HoverHintPanel& HoverHintPanel::shared() {
    // Lives as long as the process; the panel is only shown and hidden.
    if (!hintPanel) hintPanel = new HoverHintPanel();
    return *hintPanel;
}

QRect HoverHintPanel::placement(QSize size, QPoint pointer, QRect bounds) {
    int x = pointer.x() - size.width() / 2;
    x = std::max(x, bounds.left() + screenMargin);
    x = std::min(x, bounds.left() + bounds.width() - size.width() - screenMargin);
    int y = pointer.y() + gapBelow;
    if (y + size.height() > bounds.top() + bounds.height()) y = pointer.y() - gapAbove - size.height();
    return {QPoint(x, y), size};
}

void HoverHintPanel::show(const QString& text, QPoint pointer, HoverHint* owner) {
    owner_ = owner;
    label_->setText(text);
    panel_->adjustSize();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect bounds = screen ? screen->availableGeometry() : QRect(pointer, QSize(1, 1));
    panel_->setGeometry(placement(panel_->sizeHint(), pointer, bounds));
    panel_->show();
    panel_->raise();
}

void HoverHintPanel::hide() {
    owner_ = nullptr;
    panel_->hide();
}

} // namespace App
