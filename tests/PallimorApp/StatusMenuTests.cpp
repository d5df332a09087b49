#include "app/Shell/StatusMenu.h"

#include "app/Common/PMPalette.h"
#include "app/Common/StatusIcon.h"
#include "app/Settings/ShortcutRecorder.h"
#include "app/Shell/StatusMenuKeys.h"
#include "app/System/GlobalShortcuts.h"
#include "tests/support/TempDir.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <QPointer>

#include <memory>
#include <optional>

#include <gtest/gtest.h>

using App::StatusMenu;

namespace {

std::vector<std::string> rowTitles(const std::vector<StatusMenu::Row>& rows) {
    std::vector<std::string> result;
    for (const auto& row : rows) result.push_back(row.separator ? "---" : row.title.toStdString());
    return result;
}

} // namespace

TEST(StatusMenu, RowsNameWhatThePressWillDo) {
    const QKeySequence shortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_R);
    const std::vector<std::string> idle = {"Start Recording",       "---", "Library\u2026",  "Settings\u2026",
                                           "Show Onboarding\u2026", "---", "About Pallimor", "---",
                                           "Quit Pallimor"};
    EXPECT_EQ(rowTitles(StatusMenu::rows(false, shortcut)), idle);
    auto recording = rowTitles(StatusMenu::rows(true, shortcut));
    EXPECT_EQ(recording.front(), "Stop Recording");
    EXPECT_TRUE(std::equal(recording.begin() + 1, recording.end(), idle.begin() + 1));

    auto rows = StatusMenu::rows(false, shortcut);
    EXPECT_EQ(rows[0].shortcut, shortcut);
    EXPECT_EQ(rows[2].shortcut, QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_EQ(rows[3].shortcut, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_TRUE(rows[4].shortcut.isEmpty());
    EXPECT_TRUE(rows[6].shortcut.isEmpty());
    EXPECT_EQ(rows[8].shortcut, QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST(StatusMenu, ShowsTheKeysAsTheDesktopWritesThem) {
    std::unique_ptr<QMenu> menu(
        StatusMenu::make(StatusMenu::rows(false, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_7)), [](auto) {}));
    menu->setAttribute(Qt::WA_DeleteOnClose, false);
    std::vector<QString> shown;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) shown.push_back(action->text());
    EXPECT_EQ(shown.front(), QStringLiteral("Start Recording\tCtrl+Alt+7"));
    EXPECT_EQ(shown.back(), QStringLiteral("Quit Pallimor\tCtrl+Q"));
    for (QAction* action : menu->actions()) EXPECT_TRUE(action->shortcut().isEmpty()) << "shown, never taken over";
}

TEST(StatusMenu, EveryItemIsEnabledAndCallsItsAction) {
    std::vector<StatusMenu::Action> performed;
    std::unique_ptr<QMenu> menu(
        StatusMenu::make(StatusMenu::rows(false, {}), [&](StatusMenu::Action action) { performed.push_back(action); }));
    menu->setAttribute(Qt::WA_DeleteOnClose, false);
    std::vector<StatusMenu::Action> expected = {StatusMenu::Action::toggleRecord, StatusMenu::Action::showLibrary,
                                                StatusMenu::Action::showSettings, StatusMenu::Action::showOnboarding,
                                                StatusMenu::Action::showAbout,    StatusMenu::Action::quit};
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Start Recording")) << "no shortcut, no keys shown";
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
    }
    EXPECT_EQ(performed, expected);
}

// The open menu as a reader goes down it with the arrow keys: each row is heard by its title alone, with the keys it
// shows beside it as the row's shortcut (rows without keys have none); a press through the reader closes the menu and
// runs the row, as a pick by the pointer does.
TEST(StatusMenu, AReaderHearsEachRowByItsTitleWithItsKeysApart) {
    std::vector<StatusMenu::Action> performed;
    QPointer<QMenu> menu = StatusMenu::make(StatusMenu::rows(false, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)),
                                            [&performed](StatusMenu::Action action) { performed.push_back(action); });
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const struct {
        const char* title;
        const char* keys;
    } rows[] = {
        {"Start Recording", "Ctrl+Shift+R"}, {"Library\u2026", "Ctrl+L"}, {"Settings\u2026", "Ctrl+,"},
        {"Show Onboarding\u2026", ""},       {"About Pallimor", ""},      {"Quit Pallimor", "Ctrl+Q"},
    };
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(menu);
    ASSERT_TRUE(reading);
    auto focusedRow = [reading]() -> QAccessibleInterface* {
        for (int i = 0; i < reading->childCount(); ++i)
            if (QAccessibleInterface* row = reading->child(i); row && row->state().focused) return row;
        return nullptr;
    };
    QAccessibleInterface* library = nullptr;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        QTest::keyClick(menu, Qt::Key_Down);
        QAccessibleInterface* heard = focusedRow();
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->role(), QAccessible::MenuItem);
        EXPECT_EQ(heard->text(QAccessible::Name), QString::fromUtf8(row.title));
        EXPECT_EQ(heard->text(QAccessible::Accelerator), QString::fromUtf8(row.keys));
        QAccessibleActionInterface* press = heard->actionInterface();
        ASSERT_TRUE(press);
        const QStringList keys = press->keyBindingsForAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(keys, *row.keys ? QStringList{QString::fromUtf8(row.keys)} : QStringList{});
        if (heard->text(QAccessible::Name) == QStringLiteral("Library\u2026")) library = heard;
    }
    ASSERT_TRUE(library);
    library->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(performed, std::vector{StatusMenu::Action::showLibrary});
    EXPECT_TRUE(QTest::qWaitFor([&menu] { return !menu || !menu->isVisible(); })) << "the press closed the menu";
}

// The keys the menu shows act wherever the application has the keyboard: a text field of one of its windows, and
// the open menu, which the key closes as choosing the row would. The record row's key belongs to the desktop's
// grab of the global shortcut, and other keys pass on.
class StatusMenuKeysTest : public testing::Test {
protected:
    void SetUp() override {
        qApp->installEventFilter(&keys);
        field.setObjectName(QStringLiteral("field"));
    }
    void TearDown() override { qApp->removeEventFilter(&keys); }

    const QKeySequence recordShortcut{Qt::CTRL | Qt::SHIFT | Qt::Key_R};
    std::vector<StatusMenu::Action> performed;
    App::StatusMenuKeys keys{StatusMenu::rows(false, recordShortcut),
                             [this](StatusMenu::Action action) { performed.push_back(action); }};
    QLineEdit field;
};

TEST_F(StatusMenuKeysTest, TheShownKeysActInTheApplicationsWindows) {
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<StatusMenu::Action> action;
    };
    const Row rows[] = {
        {Qt::Key_L, Qt::ControlModifier, StatusMenu::Action::showLibrary},
        {Qt::Key_Comma, Qt::ControlModifier, StatusMenu::Action::showSettings},
        {Qt::Key_Q, Qt::ControlModifier, StatusMenu::Action::quit},
        {Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_K, Qt::ControlModifier, std::nullopt},
        {Qt::Key_L, Qt::NoModifier, std::nullopt},
        {Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt},
    };
    for (const auto& row : rows) {
        performed.clear();
        field.clear();
        QTest::keyClick(&field, row.key, row.modifiers);
        const auto expected = row.action ? std::vector{*row.action} : std::vector<StatusMenu::Action>{};
        EXPECT_EQ(performed, expected) << QKeySequence(row.key | row.modifiers).toString().toStdString();
        if (row.action) {
            EXPECT_TRUE(field.text().isEmpty()) << "taken, not typed";
        }
    }
}

TEST_F(StatusMenuKeysTest, AKeyInTheOpenMenuChoosesItsRowAndClosesTheMenu) {
    QPointer<QMenu> menu = StatusMenu::make(StatusMenu::rows(false, recordShortcut), [](auto) {});
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::keyClick(menu, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(performed, std::vector{StatusMenu::Action::showLibrary});
    EXPECT_TRUE(QTest::qWaitFor([&menu] { return !menu || !menu->isVisible(); }));
}

TEST_F(StatusMenuKeysTest, TheShortcutControlRecordingGetsTheKeys) {
    TestSupport::TempDir temp;
    auto defaults =
        std::make_shared<QSettings>(QString::fromStdString((temp / "defaults.conf").string()), QSettings::IniFormat);
    App::GlobalShortcuts shortcuts(defaults, ":no-display");
    std::vector<std::optional<QKeySequence>> stored;
    App::ShortcutRecorder recorder(shortcuts, "testShortcut", App::PMPalette::light(),
                                   [&stored](std::optional<QKeySequence> shortcut) { stored.push_back(shortcut); });
    recorder.click();
    ASSERT_TRUE(recorder.isRecording());
    QTest::keyClick(&recorder, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(performed.empty());
    EXPECT_EQ(stored, std::vector<std::optional<QKeySequence>>{QKeySequence(Qt::CTRL | Qt::Key_L)});
}

// The tray shows whether a take runs: recording, the dot grows and takes the record colour.
TEST(StatusIcon, ShowsTheTakeRunning) {
    using App::StatusIcon::State;
    const QColor ink(30, 30, 30);
    const int side = 44;
    const QImage idle = App::StatusIcon::make(ink).pixmap(side, side).toImage();
    const QImage recording = App::StatusIcon::make(ink, State::recording).pixmap(side, side).toImage();
    const QPoint centre(side / 2, side / 2);
    const QPoint besideDot(side / 2 + side / 4, side / 2); // between the idle dot and the ring
    EXPECT_EQ(idle.pixelColor(centre).rgb(), ink.rgb());
    EXPECT_EQ(qAlpha(idle.pixel(besideDot)), 0);
    EXPECT_EQ(recording.pixelColor(centre).rgb(), App::PMPalette::light().danger.rgb());
    EXPECT_EQ(recording.pixelColor(besideDot).rgb(), App::PMPalette::light().danger.rgb());
}
