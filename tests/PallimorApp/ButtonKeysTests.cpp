// Return and Enter press the focused painted button of a window that asked for it, once a press; other keys,
// modifiers, Qt's own push buttons and other windows are left as Qt leaves them.

#include "app/Common/ButtonKeys.h"

#include "app/Common/PMPalette.h"
#include "app/Editor/Common/EditorButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

bool activate(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; });
}

// A window with one painted button and one push button, counting the clicks of each.
struct ButtonWindow {
    explicit ButtonWindow(bool asks) {
        auto* layout = new QVBoxLayout(&window);
        painted = new App::EditorButton(
            QStringLiteral("Save"), App::EditorButtonLook::primary(App::PMPalette::forScheme(App::ColorScheme::light)),
            [this] { ++paintedClicks; });
        push = new QPushButton(QStringLiteral("Push"));
        QObject::connect(push, &QPushButton::clicked, [this] { ++pushClicks; });
        layout->addWidget(painted);
        layout->addWidget(push);
        if (asks) App::ButtonKeys::pressOnReturn(window);
    }

    QWidget window;
    App::EditorButton* painted = nullptr;
    QPushButton* push = nullptr;
    int paintedClicks = 0;
    int pushClicks = 0;
};

TEST(ButtonKeys, ReturnAndEnterPressTheFocusedPaintedButtonOnce) {
    struct Case {
        const char* name;
        bool asks;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        int clicks;
    };
    const Case cases[] = {
        {"Return", true, Qt::Key_Return, Qt::NoModifier, false, 1},
        {"Enter on the keypad", true, Qt::Key_Enter, Qt::KeypadModifier, false, 1},
        {"Space, as before", true, Qt::Key_Space, Qt::NoModifier, false, 1},
        {"a held Return repeats nothing", true, Qt::Key_Return, Qt::NoModifier, true, 0},
        {"Ctrl+Return", true, Qt::Key_Return, Qt::ControlModifier, false, 0},
        {"a window that did not ask", false, Qt::Key_Return, Qt::NoModifier, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonWindow shown(c.asks);
        ASSERT_TRUE(activate(shown.window));
        shown.painted->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(shown.painted->hasFocus());
        if (c.autoRepeat) {
            QKeyEvent held(QEvent::KeyPress, c.key, c.modifiers, QString(), true);
            QApplication::sendEvent(shown.painted, &held);
        } else {
            QTest::keyClick(shown.painted, Qt::Key(c.key), c.modifiers);
        }
        EXPECT_EQ(shown.paintedClicks, c.clicks);
        shown.painted->setEnabled(false);
        QTest::keyClick(&shown.window, Qt::Key(c.key), c.modifiers);
        EXPECT_EQ(shown.paintedClicks, c.clicks) << "a disabled button is not pressed";
    }
}

// A push button keeps Qt's own keys: outside a dialog Return is not its.
TEST(ButtonKeys, APushButtonKeepsItsOwnKeys) {
    ButtonWindow shown(true);
    ASSERT_TRUE(activate(shown.window));
    shown.push->setFocus(Qt::TabFocusReason);
    QTest::keyClick(shown.push, Qt::Key_Return);
    EXPECT_EQ(shown.pushClicks, 0);
    QTest::keyClick(shown.push, Qt::Key_Space);
    EXPECT_EQ(shown.pushClicks, 1);
    EXPECT_EQ(shown.paintedClicks, 0);
}

} // namespace
