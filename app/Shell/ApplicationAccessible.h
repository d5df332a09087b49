#pragma once

// The application's root in the accessibility tree: Qt's, with the popovers that show among its windows. Qt leaves
// every popup window out of that root, so a screen reader would not reach the recorder's popover, whose controls
// (the source choice, the switches, Start Recording) are the application's main ones. A hidden popup stays out,
// as a closed menu does.
//
// `install()` once, before the first accessibility query (at start). Main thread only.

#include <QAccessibleObject>
#include <QObject>

namespace App {

class ApplicationAccessible : public QAccessibleApplication {
public:
    static void install();

    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* child(int index) const override;

    // What the root lists, in the order of the application's top-level windows: every window but the desktop,
    // and of the popups only those on screen.
    static QObjectList windows();
};

} // namespace App
