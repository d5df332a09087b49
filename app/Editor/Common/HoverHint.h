#pragma once

// The editor's own tooltips. When the pointer rests on a control for half a second, a small panel with a text that
// does not wrap opens just below the pointer; it closes as soon as the pointer leaves, the control goes away, or the
// user clicks, presses a key or scrolls anywhere in the application (the click, key or scroll still reaches its
// target). One panel serves the whole application, so at most one hint shows at a time, and a late cancel from one
// control never hides another control's hint.
//
// `HoverHint::attach(control, text)` gives a control its hint (and its accessible description); `setText` changes
// it, and a hint on screen follows its text at once. The hint never takes focus and lets clicks through.
//
// Main thread only.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

class QLabel;
class QWidget;

namespace App {

class HoverHintPanel;

class HoverHint : public QObject {
    Q_OBJECT

public:
    static constexpr int delayMs = 500;

    // The control's hint, made on the first call and owned by the control; later calls change its text.
    static HoverHint* attach(QWidget* control, const QString& text);
    // Goes with its control, taking its hint off the screen.
    ~HoverHint() override;

    const QString& text() const { return text_; }
    void setText(const QString& text);
    bool isArmed() const { return pending_.isActive(); }
    bool isShown() const;

    // The pointer entered: shows the hint after the delay.
    void arm();
    // The pointer left, the control went away, or a click, key or scroll happened: hides this hint only.
    void cancel();
    // Shows the hint now at the pointer, unless the text is empty or a button is held (a drag, a slider).
    void show();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HoverHint(QWidget* control, const QString& text);
    void installDismissal();
    void removeDismissal();

    QPointer<QWidget> control_;
    QString text_;
    QTimer pending_;
    bool dismissing_ = false;
};

// The one panel of the application's hover hints.
class HoverHintPanel {
public:
    static constexpr int horizontalInset = 7;
    static constexpr int verticalInset = 3;
    static constexpr int screenMargin = 4;
    static constexpr int gapBelow = 22;
    static constexpr int gapAbove = 16;

    static HoverHintPanel& shared();

    // Shows `text` for `owner` near `pointer` (global, y down).
    void show(const QString& text, QPoint pointer, HoverHint* owner);
    void hide();
    HoverHint* owner() const { return owner_; }
    QWidget* window() const { return panel_; }
    // The text shown, or last shown.
    QString text() const;

    // Where a hint of `size` goes for the pointer within `bounds` (the screen's available area, y down): centred
    // under the pointer, kept 4 points inside the left and right edges, above the pointer when it would leave the
    // bottom.
    static QRect placement(QSize size, QPoint pointer, QRect bounds);

private:
    HoverHintPanel();

    QPointer<HoverHint> owner_;
    QWidget* panel_;
    QLabel* label_;
};

} // namespace App
