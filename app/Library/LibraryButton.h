#pragma once

// The library's buttons: each a real button (focus, keyboard, screen readers and tests find it by its object and
// accessible names) whose look is painted by the view that makes it. Space presses the focused one, and Return and
// Enter do in the views that ask for it, as every view holding one does (Up and Down are left to the view around it);
// while it has the focus it draws a ring inside its edge, in the system's highlight unless its view gives a colour of
// its palette, or none where its view marks the focus itself. `AnchoredButton` hands its own frame in the window to its
// action, measured at the press, so whatever the action opens is anchored to where the button stands now, also after
// the window was resized.
//
// Main thread.

#include <QAbstractButton>
#include <QColor>
#include <QRectF>

#include <functional>

namespace App {

class LibraryButton : public QAbstractButton {
public:
    using Painter = std::function<void(QPainter& painter, const QRectF& rect)>;

    // `objectName` for tests and `accessibleName` (its visible text or its hint) for screen readers. Shows the
    // pointing hand while the pointer is over it.
    LibraryButton(const QString& objectName, const QString& accessibleName, QSize size, Painter painter,
                  QWidget* parent = nullptr);

    void setLook(QSize size, Painter painter);
    void setFocusColor(QColor color);
    void setDrawsFocus(bool draws);
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSize size_;
    Painter painter_;
    QColor focusColor_; // invalid: the system's highlight
    bool drawsFocus_ = true;
};

class AnchoredButton : public LibraryButton {
public:
    using Action = std::function<void(const QRectF& frame)>;

    AnchoredButton(const QString& objectName, const QString& accessibleName, QSize size, Painter painter,
                   QWidget* parent = nullptr);

    void setAction(Action action) { action_ = std::move(action); }
    // The button's rectangle in its window's content, origin top-left, y down.
    QRectF frameInWindow() const;

private:
    Action action_;
};

} // namespace App
