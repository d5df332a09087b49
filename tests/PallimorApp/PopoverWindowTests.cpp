#include "app/Popover/PopoverWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using App::PopoverWindow;

TEST(PopoverWindow, HangsUnderItsAnchorInsideTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize popover(300, 400);
    struct Case {
        const char* what;
        QRect anchor;
        QPoint expected;
    };
    const Case cases[] = {
        {"tray at the top: centred below the icon", QRect(1000, 0, 24, 24), QPoint(861, 28)},
        {"tray at the top right: kept on screen", QRect(1896, 0, 24, 24), QPoint(1620, 28)},
        {"tray at the bottom: above the icon", QRect(1000, 1056, 24, 24), QPoint(861, 652)},
        {"tray at the left edge", QRect(0, 0, 24, 24), QPoint(0, 28)},
        {"under the pointer", QRect(500, 500, 1, 1), QPoint(350, 505)},
    };
    for (const auto& c : cases) EXPECT_EQ(PopoverWindow::placement(c.anchor, popover, screen), c.expected) << c.what;
    // Taller than the screen: from its top.
    EXPECT_EQ(PopoverWindow::placement(QRect(1000, 500, 24, 24), QSize(300, 2000), screen).y(), 0);
}

// Another window of ours becoming active (the first-run window at launch) does not take the popover away; the user's
// Escape and the owner's dismissal do.
TEST(PopoverWindow, StaysOpenWhileAnotherOfOurWindowsOpens) {
    PopoverWindow popover;
    popover.setContent(new QLabel(QStringLiteral("content")));
    int closed = 0;
    QObject::connect(&popover, &PopoverWindow::closed, [&closed] { ++closed; });
    popover.showUnder(QRect(100, 0, 20, 20));
    QWidget other;
    other.resize(300, 200);
    other.show();
    other.raise();
    other.activateWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(popover.isVisible());
    EXPECT_EQ(closed, 0);

    QTest::keyClick(&popover, Qt::Key_Escape);
    EXPECT_FALSE(popover.isVisible());
    EXPECT_EQ(closed, 1);
    popover.showUnder(QRect(100, 0, 20, 20));
    popover.dismiss();
    EXPECT_FALSE(popover.isVisible());
    EXPECT_EQ(closed, 2);
}
