#include "Platform/x11/X11GlobalShortcut.h"

#include "tests/support/PrivateXDisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

using Platform::X11GlobalShortcut;

namespace {

const QKeyCombination controlShiftR = Qt::CTRL | Qt::SHIFT | Qt::Key_R;

// Runs the event loop until `count` reaches `wanted` or `timeoutMs` passed; the count then.
int waitForCount(const int& count, int wanted, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (count < wanted && waited.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return count;
}

} // namespace

TEST(X11GlobalShortcut, KeysAndModifiersMapOntoX) {
    struct Case {
        QKeyCombination combination;
        bool mapped;
        uint32_t keysym;
        uint16_t modifiers;
    };
    const Case cases[] = {
        {controlShiftR, true, 'r', 1 | 4},         {Qt::ALT | Qt::Key_5, true, '5', 8},
        {Qt::META | Qt::Key_F2, true, 0xffbf, 64}, {Qt::CTRL | Qt::Key_Space, true, 0x20, 4},
        {Qt::CTRL | Qt::Key_Eacute, false, 0, 0},
    };
    for (const auto& c : cases) {
        uint32_t keysym = 0;
        uint16_t modifiers = 0;
        ASSERT_EQ(X11GlobalShortcut::translate(c.combination, keysym, modifiers), c.mapped);
        if (!c.mapped) continue;
        EXPECT_EQ(keysym, c.keysym);
        EXPECT_EQ(modifiers, c.modifiers);
    }
}

TEST(X11GlobalShortcutEnv, PressAnywhereActivatesOnceAndQuittingFreesTheKeys) {
    TestSupport::PrivateXDisplay display;
    auto shortcut = std::make_unique<X11GlobalShortcut>(controlShiftR, display.name());
    ASSERT_EQ(shortcut->registration(), X11GlobalShortcut::Registration::registered);
    int activated = 0;
    QObject::connect(shortcut.get(), &X11GlobalShortcut::activated, [&activated] { ++activated; });

    ASSERT_EQ(display.run("xdotool", {"key", "ctrl+shift+r"}), 0);
    ASSERT_EQ(waitForCount(activated, 1, 5000), 1);
    // Num Lock on counts as a modifier to X; the shortcut must not stop working because of it.
    ASSERT_EQ(display.run("xdotool", {"key", "Num_Lock", "key", "ctrl+shift+r", "key", "Num_Lock"}), 0);
    ASSERT_EQ(waitForCount(activated, 2, 5000), 2);
    // Other combinations of the key are not ours.
    ASSERT_EQ(display.run("xdotool", {"key", "ctrl+r", "key", "r"}), 0);
    EXPECT_EQ(waitForCount(activated, 3, 500), 2);

    // While it is held nobody else gets it; once released (the application quit), the next one does.
    X11GlobalShortcut second(controlShiftR, display.name());
    EXPECT_EQ(second.registration(), X11GlobalShortcut::Registration::taken);
    shortcut.reset();
    X11GlobalShortcut third(controlShiftR, display.name());
    EXPECT_EQ(third.registration(), X11GlobalShortcut::Registration::registered);
}

// A key heard whatever modifiers are held, as the countdown hears Esc.
TEST(X11GlobalShortcutEnv, AnyModifiersHearTheKeyUntilReleased) {
    TestSupport::PrivateXDisplay display;
    const QKeyCombination escape(Qt::Key_Escape);
    constexpr auto any = X11GlobalShortcut::ModifierMatch::any;
    auto shortcut = std::make_unique<X11GlobalShortcut>(escape, display.name(), any);
    ASSERT_EQ(shortcut->registration(), X11GlobalShortcut::Registration::registered);
    int activated = 0;
    QObject::connect(shortcut.get(), &X11GlobalShortcut::activated, [&activated] { ++activated; });
    // A second grab of the same key by another client is refused.
    EXPECT_EQ(X11GlobalShortcut(escape, display.name(), any).registration(), X11GlobalShortcut::Registration::taken);

    ASSERT_EQ(display.run("xdotool", {"key", "Escape", "key", "shift+Escape", "key", "a"}), 0);
    EXPECT_EQ(waitForCount(activated, 2, 5000), 2);
    EXPECT_EQ(waitForCount(activated, 3, 500), 2) << "another key is not ours";

    shortcut.reset();
    EXPECT_EQ(X11GlobalShortcut(escape, display.name(), any).registration(),
              X11GlobalShortcut::Registration::registered);
}

TEST(X11GlobalShortcutEnv, NoDisplayIsReportedNotThrown) {
    X11GlobalShortcut shortcut(controlShiftR, ":987654");
    EXPECT_EQ(shortcut.registration(), X11GlobalShortcut::Registration::noDisplay);
}
