#pragma once

// A popover: a frameless popup that hangs under an anchor (the tray icon, or a button of the library window) and
// closes when the user clicks anywhere else or presses Escape, or when its owner dismisses it. Nothing else closes
// it: Qt closes every popup when another window of the application becomes active, and the first-run window opening
// at launch would take away a popover the user had just opened. Quitting closes it too: the application asks every
// window to close before it quits, and one that refuses keeps the whole process running. Its size follows its
// content's size hint.
//
// Main thread.

#include <QElapsedTimer>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

namespace App {

class PopoverWindow : public QWidget {
    Q_OBJECT

public:
    explicit PopoverWindow(QWidget* parent = nullptr);

    // Takes ownership of the content.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // Shows the popover under `anchor` (global coordinates), on the anchor's screen, and gives it the keyboard.
    void showUnder(const QRect& anchor);
    // Closes it.
    void dismiss();

    // Where a popup of `size` goes under `anchor`: centred below it, above it when the screen has no room
    // below (a tray at the bottom of the screen), and kept inside `screen`.
    static QPoint placement(const QRect& anchor, const QSize& size, const QRect& screen);

    // Whether the popover was closed a moment ago by a press inside `area` (global); asking clears it. The
    // press on the tray icon that closes an open popover reaches the icon too, and must not open it again.
    bool closedByPressIn(const QRect& area);

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> content_;
    std::optional<QPoint> closingPress_;
    // Set by what may close the popover (the user's press outside or Escape, the owner), taken by the close.
    bool closeAllowed_ = false;
    QElapsedTimer sinceClosingPress_;
};

} // namespace App
