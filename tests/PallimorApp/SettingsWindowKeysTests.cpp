#include "Platform/foundation/Iso8601.h"
#include "app/Settings/SettingsView.h"
#include "app/Settings/SettingsWindowController.h"
#include "app/Updates/Updater.h"

#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QAccessible>
#include <QApplication>
#include <QKeySequence>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace fs = std::filesystem;
using App::SettingsTab;

// The Settings window over a scratch folder, reading nothing of this machine, driven by keys as a person drives it.
class SettingsKeysWindow {
public:
    explicit SettingsKeysWindow(bool signedIn = false,
                                App::UpdaterStatus status = App::UpdaterStatus::upToDate("1.0.0", "just now"))
        : updater_(std::move(status)) {
        App::SettingsWindowController::Environment environment;
        environment.defaults = std::make_shared<QSettings>(QString::fromStdString((temp_ / "defaults.conf").string()),
                                                           QSettings::IniFormat);
        environment.projectsDirectory = temp_ / "projects";
        environment.home = temp_.path();
        environment.signedIn = [signedIn] { return signedIn; };
        environment.fillDevices = [](App::SettingsData& data) {
            data.micOptions = {{"desk", "Desk Mic"}, {"headset", "Headset Mic"}};
        };
        environment.freeBytes = [](const fs::path&) { return std::optional<int64_t>(200'000'000'000); };
        environment.launchesAtLogin = [] { return false; };
        environment.fetchProfile = []() -> QCoro::Task<std::optional<PallimorCloud::Me>> { co_return std::nullopt; };
        environment.now = [] { return *Platform::parseIso8601("2026-12-14T08:00:00Z"); };
        controller_ = std::make_unique<App::SettingsWindowController>(updater_, environment);
    }

    App::SettingsWindowController& controller() { return *controller_; }
    QWidget* window() const { return controller_->window(); }

    // Shows the window as the menus do and waits until it is in front with its view.
    void open(SettingsTab tab = SettingsTab::general) {
        controller_->show(tab);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
        ASSERT_TRUE(TestSupport::pumpUntil([this] { return controller_->view() != nullptr; }, 10'000));
        settle();
    }

    // The name of the control the keyboard is on, "<nothing>" when it is on nothing.
    static std::string focusName() {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus->objectName().toStdString() : "<nothing>";
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : window(), key, modifiers);
        settle();
    }

    // Presses Tab until the control of that name has the focus; false when a whole round of the window never gets
    // there.
    bool tabTo(const std::string& name) {
        for (int presses = 0; presses < 80 && focusName() != name; ++presses) press(Qt::Key_Tab);
        return focusName() == name;
    }

    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

private:
    TestSupport::TempDir temp_;
    App::Updater updater_;
    std::unique_ptr<App::SettingsWindowController> controller_;
};

std::string tabButton(SettingsTab tab) { return "tab." + App::tabRawValue(tab); }

// The window comes up with the keyboard on its tab bar, the first time and again after the focus went elsewhere;
// Escape and Ctrl+W close it from wherever the focus is. Escape first answers the question over the content.
TEST(SettingsWindowKeys, OpensOnItsTabBarAndEscapeOrCtrlWClosesIt) {
    for (const QKeyCombination closer : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(QKeySequence(closer).toString().toStdString());
        SettingsKeysWindow settings;
        settings.open();
        EXPECT_EQ(settings.focusName(), tabButton(SettingsTab::general));
        ASSERT_TRUE(settings.tabTo("launchAtLoginSwitch"));
        settings.press(closer.key(), closer.keyboardModifiers());
        EXPECT_FALSE(settings.window()->isVisible());

        settings.open();
        EXPECT_EQ(settings.focusName(), tabButton(SettingsTab::general)) << "opened again";
        ASSERT_TRUE(settings.tabTo("changeSaveLocation"));
        settings.press(closer.key(), closer.keyboardModifiers());
        EXPECT_FALSE(settings.window()->isVisible());
    }

    SettingsKeysWindow settings;
    settings.open(SettingsTab::storage);
    EXPECT_EQ(settings.focusName(), tabButton(SettingsTab::storage));
    ASSERT_TRUE(settings.tabTo("clearOldRecordings"));
    settings.press(Qt::Key_Return);
    ASSERT_TRUE(settings.controller().view()->showsConfirm());
    EXPECT_EQ(settings.focusName(), "confirmCancel") << "the question takes the keyboard";
    settings.press(Qt::Key_Escape);
    EXPECT_FALSE(settings.controller().view()->showsConfirm());
    EXPECT_TRUE(settings.window()->isVisible());
    EXPECT_EQ(settings.focusName(), "clearOldRecordings") << "the focus is back where it asked";
    settings.press(Qt::Key_Escape);
    EXPECT_FALSE(settings.window()->isVisible());
}

// Return and Space on a tab show its page, and the keyboard stays on that tab, read as the selected one.
TEST(SettingsWindowKeys, ReturnAndSpaceOnATabShowItsPageAndKeepTheFocusThere) {
    const std::pair<Qt::Key, SettingsTab> presses[] = {{Qt::Key_Space, SettingsTab::recording},
                                                       {Qt::Key_Return, SettingsTab::account},
                                                       {Qt::Key_Space, SettingsTab::updates},
                                                       {Qt::Key_Return, SettingsTab::general},
                                                       {Qt::Key_Enter, SettingsTab::storage}};
    SettingsKeysWindow settings;
    settings.open();
    for (auto [key, tab] : presses) {
        SCOPED_TRACE(App::tabRawValue(tab));
        ASSERT_TRUE(settings.tabTo(tabButton(tab)));
        settings.press(key);
        App::SettingsView* view = settings.controller().view();
        EXPECT_EQ(view->tab(), tab);
        EXPECT_EQ(settings.controller().currentTab(), tab);
        EXPECT_NE(view->findChild<QWidget*>(QString::fromStdString("tabContent." + App::tabRawValue(tab))), nullptr);
        ASSERT_EQ(settings.focusName(), tabButton(tab));
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(QApplication::focusWidget())->state().selected);
    }
}

// A walk by Tab through every stop of every tab, in every form a tab takes, meets a name a reader speaks at each.
TEST(SettingsWindowKeys, EveryTabStopHasANameAReaderSpeaks) {
    const struct {
        const char* form;
        bool signedIn;
        App::UpdaterStatus status;
    } forms[] = {
        {"signed out, up to date", false, App::UpdaterStatus::upToDate("1.0.0", "just now")},
        {"signed in, an update", true, App::UpdaterStatus::available("1.5.0", "1.0.0", "Faster exports")},
        {"a failed check", false, App::UpdaterStatus::checkFailed("1.0.0")},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.form);
        SettingsKeysWindow settings(form.signedIn, form.status);
        settings.open();
        for (SettingsTab tab : App::allSettingsTabs) {
            SCOPED_TRACE(App::tabRawValue(tab));
            ASSERT_TRUE(settings.tabTo(tabButton(tab)));
            settings.press(Qt::Key_Space);
            QStringList stops;
            do {
                QWidget* focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr) << "after " << stops.join(QStringLiteral(", ")).toStdString();
                QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(focus);
                ASSERT_NE(reading, nullptr);
                const QString name = reading->text(QAccessible::Name);
                EXPECT_FALSE(name.trimmed().isEmpty()) << "a stop without a name: " << focus->metaObject()->className()
                                                       << " \"" << focus->objectName().toStdString() << "\"";
                stops << name;
                settings.press(Qt::Key_Tab);
            } while (settings.focusName() != tabButton(tab) && stops.size() < 80);
            EXPECT_EQ(settings.focusName(), tabButton(tab)) << "Tab goes round the window";
            EXPECT_GT(stops.size(), 5) << stops.join(QStringLiteral(", ")).toStdString();
        }
    }
}

} // namespace
