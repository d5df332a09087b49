#include "app/Shell/StatusMenu.h"

#include "app/Common/PMPalette.h"
#include "app/Common/StatusIcon.h"

#include <QAction>
#include <QMenu>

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
