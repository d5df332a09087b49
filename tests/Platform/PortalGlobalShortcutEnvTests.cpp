#include "Platform/portal/PortalGlobalShortcut.h"

#include "tests/support/PumpUntil.h"
#include "tests/support/StandInShortcutsPortal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// The desktop's GlobalShortcuts portal, played by a stand-in on the test session's bus: Debian's portal offers no
// global shortcuts, and a real desktop's would ask its user.
namespace {

using Platform::PortalGlobalShortcut;
using State = PortalGlobalShortcut::State;

using TestSupport::shortcutsPortalPath;
using TestSupport::StandInShortcutsPortal;

class PortalGlobalShortcutEnv : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("PALLIMOR_TEST_ENV") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs the test environment's session bus";
    }

    // The shortcut's state once the portal (or its absence) answered.
    static State settled(PortalGlobalShortcut& shortcut) {
        TestSupport::pumpUntil([&] { return shortcut.state() != State::binding; }, 30'000);
        return shortcut.state();
    }
};

const QKeyCombination controlShiftR(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_R);

TEST_F(PortalGlobalShortcutEnv, BindsOnlyWhereThePortalOffersShortcutsAndTheBindingIsGranted) {
    struct Case {
        const char* what;
        bool portal;
        bool offersShortcuts;
        uint bindAnswer;
        State expected;
    };
    const Case cases[] = {
        {"no portal on the bus", false, false, 0, State::unavailable},
        {"a portal without global shortcuts (Debian 12's)", true, false, 0, State::unavailable},
        {"the user declines the binding", true, true, 1, State::refused},
        {"the binding is granted", true, true, 0, State::bound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<StandInShortcutsPortal> portal;
        if (c.portal) {
            portal = std::make_unique<StandInShortcutsPortal>(c.offersShortcuts, c.bindAnswer);
            if (!portal->start()) GTEST_SKIP() << "a real portal holds the bus name";
        }
        PortalGlobalShortcut shortcut("toggleRecord", "Start or stop a recording", controlShiftR);
        EXPECT_EQ(settled(shortcut), c.expected);
        if (c.offersShortcuts) {
            ASSERT_EQ(portal->bound.size(), 1u);
            EXPECT_EQ(portal->bound[0].id, "toggleRecord");
            EXPECT_EQ(portal->bound[0].description, "Start or stop a recording");
            EXPECT_EQ(portal->bound[0].trigger, "CTRL+SHIFT+r");
        }
    }
}

TEST_F(PortalGlobalShortcutEnv, OnlyPressesOfItsOwnShortcutInItsOwnSessionAreSignalled) {
    StandInShortcutsPortal portal(true, 0);
    if (!portal.start()) GTEST_SKIP() << "a real portal holds the bus name";
    PortalGlobalShortcut shortcut("toggleRecord", "Start or stop a recording", controlShiftR);
    ASSERT_EQ(settled(shortcut), State::bound);
    int presses = 0;
    QObject::connect(&shortcut, &PortalGlobalShortcut::activated, [&] { ++presses; });

    portal.activate(portal.session, "anotherShortcut");
    portal.activate(shortcutsPortalPath + "/session/someone_else/pallimor_shortcut_session_1", "toggleRecord");
    TestSupport::pumpFor(300);
    EXPECT_EQ(presses, 0) << "another shortcut's or another program's press";

    portal.activate(portal.session, "toggleRecord");
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return presses == 1; }));
    portal.activate(portal.session, "toggleRecord");
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return presses == 2; }));
}

TEST(PortalGlobalShortcut, TriggerTextNamesTheModifiersAndTheKeysSymbol) {
    const std::pair<QKeyCombination, const char*> cases[] = {
        {controlShiftR, "CTRL+SHIFT+r"},
        {QKeyCombination(Qt::AltModifier, Qt::Key_F5), "ALT+F5"},
        {QKeyCombination(Qt::ControlModifier | Qt::MetaModifier, Qt::Key_5), "CTRL+LOGO+5"},
        {QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Space),
         "CTRL+ALT+SHIFT+space"},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Home), ""}, // no symbol name known here: the desktop picks
    };
    for (const auto& [combination, expected] : cases)
        EXPECT_EQ(PortalGlobalShortcut::trigger(combination).toStdString(), expected);
}

} // namespace
