// Where a menu opens: next to its control when a key opened it, at the pointer only when a click did.

#include "EditorViewFixtures.h"

#include "app/Common/MenuPlacement.h"
#include "app/Editor/Timeline/EditorTimelineView.h"
#include "app/Editor/Window/EditorTransportBar.h"

#include <QAbstractButton>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using App::MenuPlacement::nextTo;

TEST(MenuPlacement, AMenuOpensUnderItsControlOrOverItWhereThereIsNoRoomAndStaysOnScreen) {
    const QRect screen(0, 0, 1000, 800);
    const QSize menu(200, 150);
    const struct {
        const char* name;
        QRect control;
        QPoint at;
    } cases[] = {
        {"room below", QRect(100, 100, 80, 24), QPoint(100, 124)},
        {"just enough room below", QRect(100, 626, 80, 24), QPoint(100, 650)},
        {"no room below", QRect(100, 700, 80, 24), QPoint(100, 550)},
        {"no room below nor above", QRect(100, 100, 80, 690), QPoint(100, 790)},
        {"at the right edge", QRect(950, 100, 40, 24), QPoint(800, 124)},
        {"past the left edge", QRect(-30, 100, 40, 24), QPoint(0, 124)},
    };
    for (const auto& c : cases) EXPECT_EQ(nextTo(c.control, menu, screen), c.at) << c.name;
}

// A view holding the menu buttons a person meets, shown, with the pointer resting far from them.
struct MenuButtons {
    std::unique_ptr<App::EditorTimelineView> timeline;
    std::unique_ptr<App::EditorTransportBar> transport;

    MenuButtons() {
        App::EditorTimelineActions actions;
        actions.addClipFromComputer = [] {};
        actions.addAudioFromComputer = [] {};
        actions.openMusicLibrary = [] {};
        actions.addMusicFromComputer = [] {};
        timeline = std::make_unique<App::EditorTimelineView>(EditorViewFixtures::soundTimeline(), std::move(actions),
                                                             App::PMPalette::light(), App::EditorPalette::light());
        timeline->setGeometry(40, 40, 1200, 340);
        App::EditorTransportBar::State state;
        state.speed = 1.5;
        App::EditorTransportBar::Actions transportActions;
        transportActions.setClipSpeed = [](double) {};
        transport = std::make_unique<App::EditorTransportBar>(state, transportActions, App::PMPalette::light(),
                                                              App::EditorPalette::light());
        transport->setGeometry(40, 420, 1200, App::EditorTransportBar::height);
        for (QWidget* view : {static_cast<QWidget*>(timeline.get()), static_cast<QWidget*>(transport.get())}) {
            view->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        }
    }

    QAbstractButton* button(const QString& name) const {
        for (QWidget* view : {static_cast<QWidget*>(timeline.get()), static_cast<QWidget*>(transport.get())})
            if (auto* found = view->findChild<QAbstractButton*>(name)) return found;
        return nullptr;
    }

    QMenu* menu(const QString& name) const {
        for (QWidget* view : {static_cast<QWidget*>(timeline.get()), static_cast<QWidget*>(transport.get())})
            for (QMenu* found : view->findChildren<QMenu*>())
                if (found->objectName() == name && found->isVisible()) return found;
        return nullptr;
    }
};

TEST(MenuPlacement, AKeyOpensEachMenuButtonsMenuAtItsButtonAndAClickAtThePointer) {
    const struct {
        const char* button;
        const char* menu;
        bool clickOpensAtPointer;
    } buttons[] = {
        {"addClip", "addClipMenu", true},
        {"addAudio", "addAudioMenu", false},
        {"Add to the voice row", "addVoiceMenu", true},
        {"Add to the music row", "addMusicMenu", true},
        {"clipSpeed", "clipSpeedMenu", true},
    };
    for (const bool byKey : {true, false}) {
        for (const auto& b : buttons) {
            SCOPED_TRACE(std::string(b.button) + (byKey ? " by Space" : " by a click"));
            MenuButtons views;
            QAbstractButton* button = views.button(QString::fromUtf8(b.button));
            ASSERT_TRUE(button);
            ASSERT_TRUE(button->isVisible());
            const QRect screen = button->screen()->availableGeometry();
            // The pointer rests below the views, away from every button, with room for any menu around it.
            const QPoint rest(screen.center().x(), screen.bottom() - 400);
            QCursor::setPos(rest);
            QTRY_COMPARE(QCursor::pos(), rest);
            if (byKey) {
                button->window()->activateWindow();
                button->setFocus(Qt::TabFocusReason);
                QTest::keyClick(button, Qt::Key_Space);
            } else {
                QTest::mouseClick(button, Qt::LeftButton);
            }
            QMenu* menu = nullptr;
            QTRY_VERIFY((menu = views.menu(QString::fromUtf8(b.menu))) != nullptr);
            const QRect control(button->mapToGlobal(QPoint(0, 0)), button->size());
            const QPoint expected = !byKey && b.clickOpensAtPointer ? rest : nextTo(control, menu->sizeHint(), screen);
            // The window manager may move a menu that would leave the screen; these all fit.
            EXPECT_EQ(menu->pos(), expected);
            menu->close();
        }
    }
}

} // namespace
