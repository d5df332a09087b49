#include "Platform/desktop/AutostartEntry.h"
#include "Platform/foundation/Iso8601.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Common/Preferences.h"
#include "app/Settings/SettingsData.h"
#include "app/Settings/SettingsRecordingTab.h"
#include "app/Settings/SettingsStorageTab.h"
#include "app/Settings/SettingsView.h"
#include "app/Settings/SettingsWindowController.h"
#include "app/System/LaunchAtLogin.h"
#include "app/Updates/Updater.h"
#include "tests/support/BlockOn.h"

#include "tests/PallimorApp/InPlaceSupport.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using App::SettingsData;
using App::SettingsTab;
using App::SettingsView;

std::shared_ptr<QSettings> scratchDefaults(const TestSupport::TempDir& temp) {
    return std::make_shared<QSettings>(QString::fromStdString((temp / "defaults.conf").string()), QSettings::IniFormat);
}

template <typename Widget = QWidget>
Widget* settingsChild(QWidget* root, const QString& name) {
    return root->findChild<Widget*>(name);
}

QString shownText(QWidget* root, const QString& name) {
    auto* label = settingsChild<QLabel>(root, name);
    return label != nullptr ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

// Lets the view run its queued rebuilds.
void settleSettingsView() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SettingsWindowValues, InitialsTabsAndMenuLabels) {
    const struct {
        const char* name;
        const char* email;
        const char* initials;
    } people[] = {
        {"Ada Lovelace", "x@y", "AL"},   {"ada byron lovelace", "", "AB"}, {"Ada", "", "A"},
        {"  Ada   Lovelace ", "", "AL"}, {"", "ann@example.com", "AN"},    {"", "", ""},
        {"9lives cat", "", "9C"},        {"Ada\tLovelace", "", "A"},       {"\u00e9mile zola", "", "\u00c9Z"},
    };
    for (const auto& person : people) {
        SettingsData data;
        data.accountName = person.name;
        data.accountEmail = person.email;
        EXPECT_EQ(data.accountInitials(), person.initials) << person.name;
    }
    EXPECT_EQ(App::settingsTab("storage"), SettingsTab::storage);
    EXPECT_EQ(App::settingsTab("General"), std::nullopt);
    SettingsData data;
    data.micName = "Default Mic";
    data.micOptions = {{"a", "First"}, {"b", "Second"}, {"b", "Duplicate"}};
    EXPECT_EQ(data.micMenuLabel(), "Default Mic");
    data.selectedMicID = "b";
    EXPECT_EQ(data.micMenuLabel(), "Second");
    data.selectedMicID = "unplugged";
    EXPECT_EQ(data.micMenuLabel(), "Default Mic");
    const std::pair<double, int> levels[] = {{0, 0}, {0.05, 1}, {0.5, 6}, {0.6, 8}, {1.5, 12}, {-1, 0}, {NAN, 0}};
    for (auto [level, lit] : levels) EXPECT_EQ(App::SettingsRecordingTab::litBars(level), lit) << level;
}

class SettingsViewFixture : public ::testing::Test {
protected:
    SettingsView* make(SettingsData data, SettingsTab tab, App::SettingsActions actions = {}) {
        SettingsView::Config config;
        config.pref = &pref;
        config.data = std::move(data);
        config.actions = std::move(actions);
        config.tab = tab;
        view = std::make_unique<SettingsView>(std::move(config));
        view->resize(600, 900);
        return view.get();
    }

    TestSupport::TempDir temp;
    App::Preferences pref{scratchDefaults(temp)};
    std::unique_ptr<SettingsView> view;
};

TEST_F(SettingsViewFixture, StorageOffersOneClearButtonAndAsksBeforeClearing) {
    int cleared = 0;
    App::SettingsActions actions;
    actions.confirmClearOld = [&cleared] { ++cleared; };
    SettingsData blocked;
    blocked.diskHealth = App::DiskHealth::blocked;
    make(blocked, SettingsTab::storage, actions);
    EXPECT_EQ(view->findChildren<QAbstractButton*>(QStringLiteral("clearOldRecordings")).size(), 1);
    EXPECT_EQ(shownText(view.get(), QStringLiteral("diskVerdict")), QStringLiteral("Too low to record"));

    make(SettingsData(), SettingsTab::storage, actions);
    EXPECT_EQ(shownText(view.get(), QStringLiteral("diskVerdict")), QStringLiteral("Plenty of room"));
    settingsChild<QAbstractButton>(view.get(), QStringLiteral("clearOldRecordings"))->click();
    settleSettingsView();
    ASSERT_TRUE(view->showsConfirm());
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(shownText(view.get(), QStringLiteral("confirmTitle")),
              QStringLiteral("Clear 31 recordings older than 30 days?"));
    settingsChild<QAbstractButton>(view.get(), QStringLiteral("confirmClear"))->click();
    settleSettingsView();
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(view->showsConfirm());

    SettingsData unknown;
    unknown.diskSpaceKnown = false;
    unknown.diskHealth = App::DiskHealth::blocked;
    make(unknown, SettingsTab::storage);
    EXPECT_EQ(shownText(view.get(), QStringLiteral("diskVerdict")), QStringLiteral("Free space unknown"));
}

TEST_F(SettingsViewFixture, TabsPreferencesAndTheConflictNote) {
    std::vector<SettingsTab> selected;
    App::SettingsActions actions;
    actions.onSelectTab = [&selected](SettingsTab tab) { selected.push_back(tab); };
    SettingsData conflict;
    conflict.shortcutText = "Not set";
    conflict.shortcutConflict = true;
    make(conflict, SettingsTab::general, actions);
    EXPECT_EQ(shownText(view.get(), QStringLiteral("conflictText")),
              QStringLiteral("Ctrl+Shift+R is taken by another app, so it isn't bound yet. Try a free combo:"));
    EXPECT_EQ(settingsChild<QAbstractButton>(view.get(), QStringLiteral("shortcutChip"))->text(),
              QStringLiteral("Not set"));
    settingsChild<QAbstractButton>(view.get(), QStringLiteral("countdown.3s"))->click();
    EXPECT_EQ(pref.countdown(), App::CountdownPref::threeSeconds);

    settingsChild<QAbstractButton>(view.get(), QStringLiteral("tab.updates"))->click();
    settleSettingsView();
    EXPECT_EQ(view->tab(), SettingsTab::updates);
    EXPECT_EQ(selected, std::vector<SettingsTab>{SettingsTab::updates});
    EXPECT_NE(settingsChild(view.get(), QStringLiteral("tabContent.updates")), nullptr);
    settingsChild<QAbstractButton>(view.get(), QStringLiteral("autoCheckUpdatesSwitch"))->click();
    EXPECT_FALSE(pref.autoCheckUpdates());

    make(SettingsData(), SettingsTab::general);
    EXPECT_EQ(settingsChild(view.get(), QStringLiteral("conflictNote")), nullptr);
}

TEST_F(SettingsViewFixture, UpdatesShowTheStatusAndTheCommandThatInstallsAStagedUpdate) {
    int installs = 0;
    App::SettingsActions actions;
    actions.installOnQuit = [&installs] { ++installs; };
    SettingsData available;
    available.updateStatus = App::UpdaterStatus::available("1.5.0", "1.4.0", "");
    make(available, SettingsTab::updates, actions);
    EXPECT_EQ(shownText(view.get(), QStringLiteral("updateLine")), QStringLiteral("You're on 1.4.0 \u00B7 "));
    EXPECT_EQ(settingsChild(view.get(), QStringLiteral("stagedInstallCommand")), nullptr);
    settingsChild<QAbstractButton>(view.get(), QStringLiteral("installOnQuit"))->click();
    EXPECT_EQ(installs, 1);

    available.stagedInstallCommand = "sudo apt install ./pallimor_1.5.0_amd64.deb";
    make(available, SettingsTab::updates, actions);
    EXPECT_EQ(shownText(view.get(), QStringLiteral("stagedInstallCommand")),
              QStringLiteral("Downloaded and verified. To install, run: sudo apt install ./pallimor_1.5.0_amd64.deb"));

    SettingsData downloading;
    downloading.updateStatus = App::UpdaterStatus::downloading("1.5.0", 0.125);
    make(downloading, SettingsTab::updates);
    EXPECT_EQ(shownText(view.get(), QStringLiteral("downloadPercent")), QStringLiteral("13%"));
    downloading.isChecking = true;
    make(downloading, SettingsTab::updates);
    EXPECT_EQ(settingsChild(view.get(), QStringLiteral("downloadPercent")), nullptr);
    EXPECT_NE(settingsChild(view.get(), QStringLiteral("checkingSpinner")), nullptr);

    // A build without a feed checks nothing and says where its updates come from.
    SettingsData packaged;
    packaged.updateStatus = App::UpdaterStatus::noUpdaterConfigured();
    make(packaged, SettingsTab::updates);
    EXPECT_EQ(shownText(view.get(), QStringLiteral("updateLine")),
              QStringLiteral("Updates come from your system's package manager"));
    EXPECT_EQ(settingsChild(view.get(), QStringLiteral("checkForUpdates")), nullptr);
}

// The storage figures of a fixture folder reach the window, and "Clear" removes exactly the old known take.
// A preference changed anywhere moves its own control: the control a screen reader found stays, with the keyboard
// focus on it, and shows the new value.
TEST_F(SettingsViewFixture, APreferenceMovesItsOwnControl) {
    struct Case {
        SettingsTab tab;
        const char* control; // by accessible name
        std::function<void(App::Preferences&)> change;
    };
    const Case cases[] = {
        {SettingsTab::general, "3s", [](App::Preferences& p) { p.setCountdown(App::CountdownPref::threeSeconds); }},
        {SettingsTab::general, "Auto-copy link after upload",
         [](App::Preferences& p) { p.setAutoCopyLink(!p.autoCopyLink()); }},
        {SettingsTab::recording, "1080p", [](App::Preferences& p) { p.setResolution(App::ResolutionPref::p1080); }},
        {SettingsTab::recording, "60", [](App::Preferences& p) { p.setFrameRate(App::FrameRatePref::fps60); }},
        {SettingsTab::recording, "Show cursor", [](App::Preferences& p) { p.setShowCursor(!p.showCursor()); }},
        {SettingsTab::recording, "Highlight cursor clicks",
         [](App::Preferences& p) { p.setHighlightClicks(!p.highlightClicks()); }},
        {SettingsTab::updates, "Automatically check for updates",
         [](App::Preferences& p) { p.setAutoCheckUpdates(!p.autoCheckUpdates()); }},
        {SettingsTab::updates, "Download updates in the background",
         [](App::Preferences& p) { p.setDownloadUpdatesInBackground(!p.downloadUpdatesInBackground()); }},
    };
    for (const auto& [tab, name, change] : cases) {
        SCOPED_TRACE(name);
        make(SettingsData(), tab);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        QPointer<QAbstractButton> control = controlNamed(*view, QString::fromLatin1(name));
        QPointer<QWidget> tabBar = settingsChild(view.get(), QStringLiteral("tabBar"));
        ASSERT_TRUE(control && tabBar);
        control->setFocus();
        // As a screen reader reads it: the switches and the segments alike.
        auto checked = [&control] { return QAccessible::queryAccessibleInterface(control)->state().checked; };
        bool wasChecked = checked();
        change(pref);
        settleSettingsView();
        EXPECT_EQ(controlNamed(*view, QString::fromLatin1(name)), control.data());
        EXPECT_TRUE(tabBar);
        EXPECT_EQ(view->focusWidget(), control.data());
        EXPECT_NE(checked(), wasChecked);
    }
}

// The chosen microphone, gathered again, changes its menu's title and check mark; other rows build the tab anew.
TEST_F(SettingsViewFixture, AChosenDeviceChangesItsMenuAndOtherRowsAreNoValueChange) {
    SettingsData data;
    data.micOptions = {{"a", "Desk Mic"}, {"b", "Headset Mic"}};
    data.selectedMicID = "a";
    SettingsView::Config config;
    config.pref = &pref;
    config.data = data;
    config.liveRecorder = true;
    config.tab = SettingsTab::recording;
    view = std::make_unique<SettingsView>(std::move(config));
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    QPointer<QAbstractButton> menuButton = controlNamed(*view, QStringLiteral("Desk Mic"));
    QPointer<QAbstractButton> cursor = controlNamed(*view, QStringLiteral("Show cursor"));
    ASSERT_TRUE(menuButton && cursor);
    menuButton->setFocus();

    data.selectedMicID = "b";
    ASSERT_TRUE(view->setData(data, false));
    EXPECT_EQ(controlNamed(*view, QStringLiteral("Headset Mic")), menuButton.data());
    EXPECT_EQ(view->focusWidget(), menuButton.data());
    EXPECT_TRUE(cursor);
    std::vector<std::string> checked;
    for (QAction* entry : menuButton->findChild<QMenu*>()->actions())
        if (entry->isChecked()) checked.push_back(entry->text().toStdString());
    EXPECT_EQ(checked, std::vector<std::string>{"Headset Mic"});

    SettingsData silent = data;
    silent.micHasInput = false;
    EXPECT_FALSE(view->setData(silent, false));
    EXPECT_EQ(view->data(), data) << "a refused change changes nothing";
    view->setShowConfirm(true);
    settleSettingsView();
    EXPECT_NE(settingsChild(view.get(), QStringLiteral("confirmOverlay")), nullptr);
    EXPECT_EQ(controlNamed(*view, QStringLiteral("Headset Mic")), menuButton.data()) << "the question lies over it";
}

TEST(SettingsWindowController, ClearRemovesTheOldKnownTakeAndSaysSo) {
    TestSupport::TempDir temp;
    fs::path folder = temp / "Videos" / "Pallimor";
    fs::create_directories(folder);
    for (const char* name : {"old.mp4", "new.mp4", "stranger.mp4"})
        std::ofstream(folder / name, std::ios::binary) << std::string(1000, 'x');
    Editor::ProjectStore store(temp / "projects");
    std::string oldTake = Platform::newUuidString();
    Editor::RecordingHandoffFields take;
    take.screenVideoPath = (folder / "old.mp4").string();
    store.create(take, oldTake, "Old", "2026-10-01T10:00:00Z", "2026-10-01T10:00:00Z", std::nullopt);
    take.screenVideoPath = (folder / "new.mp4").string();
    store.create(take, Platform::newUuidString(), "New", "2026-12-10T10:00:00Z", "2026-12-10T10:00:00Z", std::nullopt);

    App::SettingsWindowController::Environment environment;
    environment.defaults = scratchDefaults(temp);
    environment.projectsDirectory = temp / "projects";
    environment.home = temp.path();
    environment.signedIn = [] { return true; };
    environment.fillDevices = [](SettingsData& data) { data.micName = "Live Mic"; };
    environment.freeBytes = [](const fs::path&) { return std::optional<int64_t>(2'000'000'000); };
    environment.launchesAtLogin = [] { return false; };
    environment.fetchProfile = []() -> QCoro::Task<std::optional<PallimorCloud::Me>> { co_return std::nullopt; };
    environment.now = [] { return *Platform::parseIso8601("2026-12-14T08:00:00Z"); };
    App::Preferences(environment.defaults).setSaveLocation(folder);
    App::Updater updater(App::UpdaterStatus::upToDate("1.0.0", "just now"));
    App::SettingsWindowController controller(updater, environment);
    TestSupport::blockOn(controller.rebuild(SettingsTab::storage));
    SettingsView* view = controller.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->data().recordingsCount, 3);
    EXPECT_EQ(view->data().oldRecordingsCount, 1);
    EXPECT_EQ(view->data().clearBytesLabel, Platform::fileByteCount(1000));
    // Exactly at the floor a take may still start: not "too low to record".
    EXPECT_EQ(view->data().diskHealth, App::DiskHealth::low);
    // Signed in without a profile: nobody made up.
    EXPECT_EQ(view->data().accountName, "Signed in");
    EXPECT_EQ(view->data().accountEmail, "");
    EXPECT_EQ(view->data().micName, "Live Mic");

    TestSupport::blockOn(controller.clearOld());
    view = controller.view();
    EXPECT_FALSE(fs::exists(folder / "old.mp4"));
    EXPECT_TRUE(fs::exists(folder / "new.mp4"));
    EXPECT_TRUE(fs::exists(folder / "stranger.mp4"));
    EXPECT_EQ(view->data().recordingsCount, 2);
    EXPECT_EQ(view->data().oldRecordingsCount, 0);
    EXPECT_EQ(shownText(view, QStringLiteral("clearReport")),
              QString::fromStdString("Removed 1 recording (" + Platform::fileByteCount(1000) + ")"));
    EXPECT_EQ(store.projects().size(), 1u);
}

// Acts on the folder chooser as soon as it is up, from the event loop (one that ran a loop of its own included).
void onNextFileDialog(std::function<void(QFileDialog&)> act) {
    QTimer::singleShot(50, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return onNextFileDialog(act);
        act(*dialog);
    });
}

// "Change…" asks for the folder in a chooser modal to the Settings window alone: a folder chosen becomes the save
// location, and Settings closing while the chooser is open takes it along, unanswered, the location kept.
TEST(SettingsWindowController, TheFolderChooserBelongsToTheWindowAndGoesWithIt) {
    for (const bool closedUnderneath : {false, true}) {
        SCOPED_TRACE(closedUnderneath ? "Settings closed" : "a folder chosen");
        TestSupport::TempDir temp;
        const fs::path before = temp / "Videos", chosen = temp / "Elsewhere";
        fs::create_directories(before);
        fs::create_directories(chosen);
        App::SettingsWindowController::Environment environment;
        environment.defaults = scratchDefaults(temp);
        environment.projectsDirectory = temp / "projects";
        environment.home = temp.path();
        environment.signedIn = [] { return false; };
        environment.fillDevices = [](SettingsData&) {};
        environment.freeBytes = [](const fs::path&) { return std::optional<int64_t>(2'000'000'000); };
        environment.launchesAtLogin = [] { return false; };
        environment.fetchProfile = []() -> QCoro::Task<std::optional<PallimorCloud::Me>> { co_return std::nullopt; };
        environment.now = [] { return *Platform::parseIso8601("2026-12-14T08:00:00Z"); };
        environment.chooseFolder = App::SettingsWindowController::Environment::standard().chooseFolder;
        App::Preferences(environment.defaults).setSaveLocation(before);
        App::Updater updater(App::UpdaterStatus::upToDate("1.0.0", "just now"));
        auto controller = std::make_unique<App::SettingsWindowController>(updater, environment);
        TestSupport::blockOn(controller->rebuild(SettingsTab::general));
        QWidget* window = controller->window();
        window->show();

        QPointer<QFileDialog> asked;
        bool seen = false;
        onNextFileDialog([&](QFileDialog& dialog) {
            asked = &dialog;
            seen = true;
            EXPECT_EQ(dialog.parentWidget(), window);
            EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
            if (closedUnderneath) return controller.reset();
            // Shown in the chooser with nothing picked inside it: a pick by name would wait for the chooser's
            // listing, which a busy machine reads late.
            dialog.setDirectory(QString::fromStdString(chosen.string()));
            static_cast<QDialog&>(dialog).accept(); // as its Choose button does
        });
        auto* change = settingsChild<QAbstractButton>(window, QStringLiteral("changeSaveLocation"));
        ASSERT_NE(change, nullptr);
        QTest::mouseClick(change, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen; }, 10'000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked.isNull(); }, 10'000)) << "the chooser goes once answered";
        settleSettingsView();
        EXPECT_EQ(App::Preferences(environment.defaults).saveLocation(), closedUnderneath ? before : chosen);
    }
}

// The updater reports many times a second while it downloads: each report changes the Updates tab's status row and
// nothing else, and reads nothing again (no keyring, store, recordings folder, sound devices or autostart file).
TEST(SettingsWindowController, UpdaterNewsRefreshesOnlyTheUpdatesRow) {
    TestSupport::TempDir temp;
    App::SettingsWindowController::Environment environment;
    environment.defaults = scratchDefaults(temp);
    environment.projectsDirectory = temp / "projects";
    environment.home = temp.path();
    std::atomic_int gathered = 0;
    environment.signedIn = [&gathered] {
        ++gathered;
        return false;
    };
    environment.fillDevices = [](SettingsData&) {};
    environment.freeBytes = [](const fs::path&) { return std::optional<int64_t>(1); };
    environment.launchesAtLogin = [] { return false; };
    environment.fetchProfile = []() -> QCoro::Task<std::optional<PallimorCloud::Me>> { co_return std::nullopt; };
    environment.now = [] { return *Platform::parseIso8601("2026-12-14T08:00:00Z"); };
    App::Updater updater(App::UpdaterStatus::upToDate("1.0.0", "just now"));
    App::SettingsWindowController controller(updater, environment);
    TestSupport::blockOn(controller.rebuild(SettingsTab::updates));
    settleSettingsView();
    SettingsView* view = controller.view();
    ASSERT_NE(view, nullptr);
    const int gatheredOnce = gathered;
    QPointer<QWidget> toolbar = settingsChild(view, QStringLiteral("tabBar"));
    QPointer<QWidget> oldRow = settingsChild(view, QStringLiteral("updateStatusRow"));
    ASSERT_TRUE(toolbar && oldRow);

    for (int i = 0; i < 200; ++i) updater.checkForUpdates(); // no engine: each ends at once, as up to date
    settleSettingsView();

    EXPECT_EQ(gathered.load(), gatheredOnce);
    EXPECT_EQ(controller.view(), view) << "the view is kept";
    EXPECT_TRUE(toolbar) << "the rest of the view is kept";
    EXPECT_FALSE(oldRow) << "the status row is replaced";
    EXPECT_TRUE(shownText(view, QStringLiteral("updateLine")).contains(QStringLiteral("today at")))
        << shownText(view, QStringLiteral("updateLine")).toStdString();
    EXPECT_EQ(view->findChildren<QWidget*>(QStringLiteral("updateStatusRow")).size(), 1);
}

// Facts gathered again that are the same keep the window's view and what has the focus; another tab is a new view.
TEST(SettingsWindowController, GatheringTheSameFactsAgainKeepsTheView) {
    TestSupport::TempDir temp;
    App::SettingsWindowController::Environment environment;
    environment.defaults = scratchDefaults(temp);
    environment.projectsDirectory = temp / "projects";
    environment.home = temp.path();
    environment.signedIn = [] { return false; };
    environment.fillDevices = [](SettingsData& data) { data.micName = "Live Mic"; };
    environment.freeBytes = [](const fs::path&) { return std::optional<int64_t>(2'000'000'000); };
    environment.launchesAtLogin = [] { return false; };
    environment.fetchProfile = []() -> QCoro::Task<std::optional<PallimorCloud::Me>> { co_return std::nullopt; };
    environment.now = [] { return *Platform::parseIso8601("2026-12-14T08:00:00Z"); };
    App::Updater updater(App::UpdaterStatus::upToDate("1.0.0", "just now"));
    App::SettingsWindowController controller(updater, environment);
    TestSupport::blockOn(controller.rebuild(SettingsTab::recording));
    settleSettingsView();
    QPointer<SettingsView> view = controller.view();
    ASSERT_TRUE(view);
    QPointer<QAbstractButton> cursor = controlNamed(*view, QStringLiteral("Show cursor"));
    ASSERT_TRUE(cursor);
    TestSupport::blockOn(controller.rebuild());
    settleSettingsView();
    EXPECT_EQ(controller.view(), view.data());
    EXPECT_EQ(controlNamed(*controller.view(), QStringLiteral("Show cursor")), cursor.data());
    TestSupport::blockOn(controller.rebuild(SettingsTab::storage));
    settleSettingsView();
    EXPECT_NE(controller.view(), view.data());
    EXPECT_NE(settingsChild(controller.view(), QStringLiteral("tabContent.storage")), nullptr);
}

// The system refuses a change of "Launch at login" (here the autostart folder is a file): the switch goes back to
// what is really there and the reason shows under it, in the view that has the focus; a change that goes through
// takes the reason away.
TEST(SettingsWindowController, ARefusedLaunchAtLoginPutsTheSwitchBackAndSaysWhy) {
    TestSupport::TempDir temp;
    const Platform::AutostartEntry entry{temp / "config/autostart/pallimor.desktop", "Pallimor", "/usr/bin/env"};
    fs::create_directories(temp / "config");
    std::ofstream(temp / "config/autostart") << "not a folder";
    App::SettingsWindowController::Environment environment;
    environment.defaults = scratchDefaults(temp);
    environment.projectsDirectory = temp / "projects";
    environment.home = temp.path();
    environment.signedIn = [] { return false; };
    environment.fillDevices = [](SettingsData&) {};
    environment.freeBytes = [](const fs::path&) { return std::optional<int64_t>(2'000'000'000); };
    environment.launchesAtLogin = [entry] { return Platform::isAutostartEnabled(entry.file); };
    environment.setLaunchAtLogin = [entry](bool on) { return App::LaunchAtLogin::set(on, entry); };
    environment.fetchProfile = []() -> QCoro::Task<std::optional<PallimorCloud::Me>> { co_return std::nullopt; };
    environment.now = [] { return *Platform::parseIso8601("2026-12-14T08:00:00Z"); };
    App::Updater updater(App::UpdaterStatus::upToDate("1.0.0", "just now"));
    App::SettingsWindowController controller(updater, environment);
    controller.window()->show();
    TestSupport::blockOn(controller.rebuild(SettingsTab::general));
    settleSettingsView();
    QPointer<SettingsView> view = controller.view();
    ASSERT_TRUE(view);
    QPointer<QAbstractButton> launch = controlNamed(*view, QStringLiteral("Launch at login"));
    ASSERT_TRUE(launch);
    QWidget* note = settingsChild(view, QStringLiteral("launchAtLoginRefusal"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());

    launch->click();
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return view && !view->data().launchAtLoginRefusal.empty(); }, 20'000));
    settleSettingsView();
    ASSERT_EQ(controller.view(), view.data()) << "the view that shows is kept";
    ASSERT_TRUE(launch);
    EXPECT_FALSE(launch->isChecked()) << "the switch shows the entry is not there";
    EXPECT_TRUE(note->isVisible());
    const QString said = shownText(view, QStringLiteral("launchAtLoginRefusalText"));
    EXPECT_TRUE(said.startsWith(QStringLiteral("Pallimor couldn't be set to start at login: could not ")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromStdString((temp / "config/autostart").string()))) << said.toStdString();

    fs::remove(temp / "config/autostart");
    launch->click();
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return view && view->data().launchAtLoginRefusal.empty(); }, 20'000));
    settleSettingsView();
    EXPECT_TRUE(launch->isChecked());
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(Platform::isAutostartEnabled(entry.file));
}

} // namespace
