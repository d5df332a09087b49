#include "Platform/Async.h"
#include "Platform/X11GlobalShortcut.h"
#include "app/Settings/SettingsView.h"
#include "app/Settings/SettingsWindowController.h"
#include "app/Settings/ShortcutRecorder.h"
#include "app/System/GlobalShortcuts.h"
#include "app/Updates/Updater.h"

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
    Platform::blockOn(controller.rebuild(App::SettingsTab::general));
    EXPECT_FALSE(controller.view()->data().shortcutConflict);
    EXPECT_EQ(controller.view()->data().shortcutText, "\u2303\u21E7R");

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
    Platform::blockOn(controller.rebuild());
    settleShortcuts();
    EXPECT_EQ(controller.view()->data().shortcutText, "\u2303\u21E75");
    EXPECT_EQ(controller.view()->findChild<QWidget*>(QStringLiteral("conflictNote")), nullptr);

    X11GlobalShortcut blocker(controlShift6); // another application's
    ASSERT_EQ(blocker.registration(), Registration::registered);
    record(controlShift6);
    EXPECT_EQ(shortcuts.registration(App::RecordShortcut::name), Registration::taken);
    EXPECT_TRUE(isFree(controlShift5));
    Platform::blockOn(controller.rebuild());
    settleShortcuts();
    const App::SettingsData& data = controller.view()->data();
    EXPECT_TRUE(data.shortcutConflict);
    EXPECT_EQ(data.shortcutText, "Not set");
    EXPECT_EQ(data.conflictCombo, "\u2303\u21E76");
    EXPECT_EQ(data.suggestedCombo, "\u2303\u21E75");
    auto* note = controller.view()->findChild<QLabel*>(QStringLiteral("conflictText"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(),
              QStringLiteral("\u2303\u21E76 is taken by another app, so it isn't bound yet. Try a free combo:"));

    controller.view()->findChild<QAbstractButton*>(QStringLiteral("suggestedCombo"))->click();
    EXPECT_EQ(shortcuts.registration(App::RecordShortcut::name), Registration::registered);
    EXPECT_FALSE(isFree(controlShift5));
    Platform::blockOn(controller.rebuild());
    settleShortcuts();
    EXPECT_FALSE(controller.view()->data().shortcutConflict);
    EXPECT_EQ(controller.view()->findChild<QWidget*>(QStringLiteral("conflictNote")), nullptr);
    EXPECT_EQ(presses, 0);
}

} // namespace
