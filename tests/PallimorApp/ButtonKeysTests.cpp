// Return and Enter press the focused painted button of a window, or of a view within one, that asked for it, once a
// press; other keys, modifiers, Qt's own push buttons and other windows are left as Qt leaves them.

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

enum class Asker { none, window, view };

// A window with one painted button, in a view of its own, and one push button, counting the clicks of each.
struct ButtonWindow {
    explicit ButtonWindow(Asker asker) {
        auto* layout = new QVBoxLayout(&window);
        auto* view = new QWidget;
        auto* viewLayout = new QVBoxLayout(view);
        painted = new App::EditorButton(
            QStringLiteral("Save"), App::EditorButtonLook::primary(App::PMPalette::forScheme(App::ColorScheme::light)),
            [this] { ++paintedClicks; });
        push = new QPushButton(QStringLiteral("Push"));
        QObject::connect(push, &QPushButton::clicked, [this] { ++pushClicks; });
        viewLayout->addWidget(painted);
        layout->addWidget(view);
        layout->addWidget(push);
        if (asker == Asker::window) App::ButtonKeys::pressOnReturn(window);
        if (asker == Asker::view) App::ButtonKeys::pressOnReturn(*view);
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
        Asker asker;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        int clicks;
    };
    const Case cases[] = {
        {"Return", Asker::window, Qt::Key_Return, Qt::NoModifier, false, 1},
        {"Return in a view that asked", Asker::view, Qt::Key_Return, Qt::NoModifier, false, 1},
        {"Enter on the keypad", Asker::window, Qt::Key_Enter, Qt::KeypadModifier, false, 1},
        {"Space, as before", Asker::window, Qt::Key_Space, Qt::NoModifier, false, 1},
        {"a held Return repeats nothing", Asker::window, Qt::Key_Return, Qt::NoModifier, true, 0},
        {"Ctrl+Return", Asker::window, Qt::Key_Return, Qt::ControlModifier, false, 0},
        {"a window that did not ask", Asker::none, Qt::Key_Return, Qt::NoModifier, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonWindow shown(c.asker);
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
    ButtonWindow shown(Asker::window);
    ASSERT_TRUE(activate(shown.window));
    shown.push->setFocus(Qt::TabFocusReason);
    QTest::keyClick(shown.push, Qt::Key_Return);
    EXPECT_EQ(shown.pushClicks, 0);
    QTest::keyClick(shown.push, Qt::Key_Space);
    EXPECT_EQ(shown.pushClicks, 1);
    EXPECT_EQ(shown.paintedClicks, 0);
}

} // namespace
