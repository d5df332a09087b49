#include "app/Editor/Common/HoverHint.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using App::HoverHint;
using App::HoverHintPanel;

namespace {

TEST(HoverHint, PlacementKeepsInsideTheScreen) {
    const QRect screen(0, 0, 1440, 875);
    const QSize hint(100, 20);
    struct Case {
        QPoint pointer;
        QRect expected;
    };
    const Case cases[] = {
        {{700, 400}, {650, 422, 100, 20}},
        {{1430, 400}, {1336, 422, 100, 20}}, // ends 4 inside the right edge
        {{10, 400}, {4, 422, 100, 20}},      // starts 4 inside the left edge
        {{700, 860}, {650, 824, 100, 20}},   // above the pointer near the bottom
    };
    for (const auto& c : cases) EXPECT_EQ(HoverHintPanel::placement(hint, c.pointer, screen), c.expected);
}

TEST(HoverHint, OnlyItsOwnerHidesAHintAndAKeyDismissesIt) {
    QWidget first, second;
    HoverHint* one = HoverHint::attach(&first, "Split at playhead");
    HoverHint* two = HoverHint::attach(&second, "Delete");
    EXPECT_EQ(HoverHint::attach(&first, "Split"), one) << "one hint per control";
    EXPECT_EQ(first.accessibleDescription(), "Split");

    one->show();
    EXPECT_TRUE(one->isShown());
    two->show();
    EXPECT_FALSE(one->isShown());
    one->cancel(); // a late exit from the first control
    EXPECT_TRUE(two->isShown()) << "the second control's hint stays";

    two->setText("Delete 2 clips");
    EXPECT_EQ(HoverHintPanel::shared().window()->findChild<QLabel*>()->text(), "Delete 2 clips");

    two->arm();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&second, &key);
    EXPECT_FALSE(two->isShown());
    EXPECT_FALSE(two->isArmed());

    HoverHint* silent = HoverHint::attach(&first, "");
    silent->arm();
    EXPECT_TRUE(silent->isArmed());
    QTest::qWait(HoverHint::delayMs + 200);
    EXPECT_FALSE(silent->isShown()) << "an empty text never shows";
    silent->cancel();
}

} // namespace
