#include "Platform/x11/X11GlobalShortcut.h"
#include "app/Settings/SettingsView.h"
#include "app/Settings/SettingsWindowController.h"
#include "app/Settings/ShortcutRecorder.h"
#include "app/System/GlobalShortcuts.h"
#include "app/Updates/Updater.h"
#include "tests/support/BlockOn.h"

#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/StandInShortcutsPortal.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using Platform::X11GlobalShortcut;
using Registration = Platform::X11GlobalShortcut::Registration;

// Whether another client could grab the combination now: it can exactly when nobody holds it.
bool isFree(QKeyCombination combination) {
    return X11GlobalShortcut(combination).registration() == Registration::registered;
}

void settleShortcuts() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The shortcut recorded in the Settings window moves the application's grab at once; one another client holds
// shows the conflict note, whose suggestion binds a free one.
TEST(SettingsShortcutEnv, RecordingMovesTheGrabAndATakenOneShowsTheNote) {
    TestSupport::TempDir temp;
    auto defaults =
        std::make_shared<QSettings>(QString::fromStdString((temp / "defaults.conf").string()), QSettings::IniFormat);
    App::GlobalShortcuts shortcuts(defaults);
    int presses = 0;
    shortcuts.onKeyDown(App::RecordShortcut::name, [&presses] { ++presses; });
    const QKeyCombination controlShiftR = Qt::CTRL | Qt::SHIFT | Qt::Key_R;
    const QKeyCombination controlShift5 = Qt::CTRL | Qt::SHIFT | Qt::Key_5;
    const QKeyCombination controlShift6 = Qt::CTRL | Qt::SHIFT | Qt::Key_6;
    ASSERT_EQ(shortcuts.registration(App::RecordShortcut::name), Registration::registered);
    ASSERT_FALSE(isFree(controlShiftR));

    App::SettingsWindowController::Environment environment;
    environment.defaults = defaults;
    environment.shortcuts = &shortcuts;
    environment.projectsDirectory = temp / "projects";
    environment.home = temp.path();
    environment.signedIn = [] { return false; };
    environment.fillDevices = [](App::SettingsData&) {};
    environment.freeBytes = [](const fs::path&) { return std::optional<int64_t>(); };
    environment.launchesAtLogin = [] { return false; };
    environment.now = [] { return std::chrono::system_clock::now(); };
    App::Updater updater(App::UpdaterStatus::noUpdaterConfigured());
    App::SettingsWindowController controller(updater, environment);
    TestSupport::blockOn(controller.rebuild(App::SettingsTab::general));
    EXPECT_FALSE(controller.view()->data().shortcutConflict);
    EXPECT_EQ(controller.view()->data().shortcutText, "Ctrl+Shift+R");

    auto record = [&controller](QKeyCombination combination) {
        auto* recorder = controller.view()->findChild<App::ShortcutRecorder*>(QStringLiteral("shortcutRecorder"));
        ASSERT_NE(recorder, nullptr);
        recorder->click();
        ASSERT_TRUE(recorder->isRecording());
        QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
        QCoreApplication::sendEvent(recorder, &press);
        EXPECT_FALSE(recorder->isRecording());
    };
    record(controlShift5);
    EXPECT_EQ(shortcuts.shortcut(App::RecordShortcut::name), QKeySequence(controlShift5));
    EXPECT_TRUE(isFree(controlShiftR)) << "the old combination is given back at once";
    EXPECT_FALSE(isFree(controlShift5)) << "the new combination is held at once";
    TestSupport::blockOn(controller.rebuild());
    settleShortcuts();
    EXPECT_EQ(controller.view()->data().shortcutText, "Ctrl+Shift+5");
    EXPECT_EQ(controller.view()->findChild<QWidget*>(QStringLiteral("conflictNote")), nullptr);

    X11GlobalShortcut blocker(controlShift6); // another application's
    ASSERT_EQ(blocker.registration(), Registration::registered);
    record(controlShift6);
    EXPECT_EQ(shortcuts.registration(App::RecordShortcut::name), Registration::taken);
    EXPECT_TRUE(isFree(controlShift5));
    TestSupport::blockOn(controller.rebuild());
    settleShortcuts();
    const App::SettingsData& data = controller.view()->data();
    EXPECT_TRUE(data.shortcutConflict);
    EXPECT_EQ(data.shortcutText, "Not set");
    EXPECT_EQ(data.conflictCombo, "Ctrl+Shift+6");
    EXPECT_EQ(data.suggestedCombo, "Ctrl+Shift+5");
    auto* note = controller.view()->findChild<QLabel*>(QStringLiteral("conflictText"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(),
              QStringLiteral("Ctrl+Shift+6 is taken by another app, so it isn't bound yet. Try a free combo:"));

    controller.view()->findChild<QAbstractButton*>(QStringLiteral("suggestedCombo"))->click();
    EXPECT_EQ(shortcuts.registration(App::RecordShortcut::name), Registration::registered);
    EXPECT_FALSE(isFree(controlShift5));
    TestSupport::blockOn(controller.rebuild());
    settleShortcuts();
    EXPECT_FALSE(controller.view()->data().shortcutConflict);
    EXPECT_EQ(controller.view()->findChild<QWidget*>(QStringLiteral("conflictNote")), nullptr);
    EXPECT_EQ(presses, 0);
}

// On a Wayland desktop, where the X grab hears only the X11 windows, the record shortcut is also bound through the
// desktop's GlobalShortcuts portal: its presses reach the handler, and a new shortcut binds the new keys. An X11
// desktop leaves the portal alone.
TEST(SettingsShortcutEnv, OnAWaylandDesktopTheRecordShortcutIsBoundThroughTheDesktopsPortal) {
    for (const char* session : {"x11", "wayland"}) {
        SCOPED_TRACE(session);
        const bool wayland = std::string(session) == "wayland";
        CloudTests::ScopedEnvironment environment;
        environment.set("XDG_SESSION_TYPE", session);
        TestSupport::StandInShortcutsPortal portal(true, 0);
        if (!portal.start()) GTEST_SKIP() << "a real portal holds the bus name";
        TestSupport::TempDir temp;
        auto defaults = std::make_shared<QSettings>(QString::fromStdString((temp / "defaults.conf").string()),
                                                    QSettings::IniFormat);
        App::GlobalShortcuts shortcuts(defaults);
        int presses = 0;
        shortcuts.onKeyDown(App::RecordShortcut::name, [&presses] { ++presses; });
        if (!wayland) {
            TestSupport::pumpFor(500);
            EXPECT_TRUE(portal.bound.empty());
            continue;
        }
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return portal.bound.size() == 1; }, 30'000));
        EXPECT_EQ(portal.bound[0].id, App::RecordShortcut::name);
        EXPECT_EQ(portal.bound[0].trigger, "CTRL+SHIFT+r");
        portal.activate(portal.session, App::RecordShortcut::name);
        EXPECT_TRUE(TestSupport::pumpUntil([&] { return presses == 1; }));

        shortcuts.setShortcut(App::RecordShortcut::name, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return portal.bound.size() == 2; }, 30'000));
        EXPECT_EQ(portal.bound[1].trigger, "CTRL+ALT+r");
    }
}

} // namespace
