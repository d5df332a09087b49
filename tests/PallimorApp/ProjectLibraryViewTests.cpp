#include "app/Library/InterruptedToastView.h"
#include "app/Library/LibraryButton.h"
#include "app/Library/ProjectLibraryFixtures.h"
#include "app/Library/ProjectLibraryList.h"
#include "app/Library/ProjectLibraryRowView.h"
#include "app/Library/ProjectLibraryView.h"
#include "tests/PallimorApp/InPlaceSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace App;

namespace {

// The calls the views made, in order, as text.
struct Recorded {
    std::vector<std::string> calls;

    ProjectLibraryActions actions() {
        auto actions = ProjectLibraryActions::none();
        actions.open = [this](const std::string& id) { calls.push_back("open " + id); };
        actions.rename = [this](const std::string& id, const std::string& title) {
            calls.push_back("rename " + id + " '" + title + "'");
        };
        actions.deleteProject = [this](const std::string& id) { calls.push_back("delete " + id); };
        actions.copyLink = [this](const std::string& id) { calls.push_back("copyLink " + id); };
        actions.exportProject = [this](const std::string& id) { calls.push_back("export " + id); };
        actions.openToastProject = [this](const std::string& id) { calls.push_back("openToast " + id); };
        actions.dismissToast = [this] { calls.push_back("dismiss"); };
        actions.manageStorage = [this] { calls.push_back("manageStorage"); };
        actions.newRecording = [this](const QRectF& frame) {
            calls.push_back("newRecording " + std::to_string(int(frame.x())) + "," + std::to_string(int(frame.y())));
        };
        return actions;
    }
};

ProjectLibraryRow row(std::string id, bool liveLink) {
    ProjectLibraryRow made;
    made.id = std::move(id);
    made.title = "Old title";
    made.metaLine = "Today, 3:07 PM";
    made.hasLiveLink = liveLink;
    made.badge = liveLink ? LibraryBadge::linkLive : LibraryBadge::none;
    return made;
}

std::vector<std::string> menuItems(ProjectLibraryRowView& view) {
    std::vector<std::string> items;
    for (QAction* action : view.makeContextMenu()->actions())
        items.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return items;
}

} // namespace

TEST(ProjectLibraryRowView, CopyLinkControlsFollowTheLiveLink) {
    Recorded recorded;
    ProjectLibraryRowView plain(row("a", false), ColorScheme::light, recorded.actions(), true);
    EXPECT_EQ(plain.findChild<LibraryButton*>("copyLinkButton"), nullptr);
    EXPECT_EQ(menuItems(plain),
              (std::vector<std::string>{"Open", "Rename", "Export as Pallimor Project\u2026", "-", "Delete\u2026"}));
    auto both = row("b", true);
    both.badge = LibraryBadge::interrupted;
    ProjectLibraryRowView linked(both, ColorScheme::dark, recorded.actions(), true);
    linked.resize(900, ProjectLibraryRowView::rowHeight);
    ASSERT_NE(linked.findChild<LibraryButton*>("copyLinkButton"), nullptr);
    EXPECT_EQ(menuItems(linked), (std::vector<std::string>{"Open", "Copy Link", "Rename",
                                                           "Export as Pallimor Project\u2026", "-", "Delete\u2026"}));
    QTest::mouseClick(linked.findChild<LibraryButton*>("copyLinkButton"), Qt::LeftButton);
    QTest::mouseClick(linked.findChild<LibraryButton*>("deleteButton"), Qt::LeftButton);
    QTest::mouseClick(linked.findChild<LibraryButton*>("projectOpen"), Qt::LeftButton);
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"copyLink b", "delete b", "open b"}));
}

TEST(ProjectLibraryRowView, ARenameSendsOneCallWithTheTextAsTyped) {
    Recorded recorded;
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* view = new ProjectLibraryRowView(row("a", false), ColorScheme::light, recorded.actions(), true, &window);
    view->setGeometry(0, 40, 900, ProjectLibraryRowView::rowHeight);
    window.show();
    QApplication::setActiveWindow(&window);
    auto rename = [&] {
        view->makeContextMenu()->findChild<QAction*>("menuRename")->trigger();
        return view->findChild<QLineEdit*>("titleField");
    };

    QLineEdit* field = rename();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Old title");
    QTest::mouseClick(view->findChild<LibraryButton*>("projectOpen"), Qt::LeftButton); // opens nothing while renaming
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(view->isEditing());

    field = rename();
    field->clear();
    QTest::keyClicks(field, "  spaced  ");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(field->isVisible());

    field = rename();
    EXPECT_EQ(field->text(), "Old title") << "starts from the current title, not the abandoned text";
    field->clear();
    QTest::keyClicks(field, "New");
    other->setFocus(); // the field loses the focus
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"rename a 'Old title'", "rename a 'New'"}));
}

TEST(ProjectLibraryRowView, AStillImageNeverShowsTheTitleField) {
    Recorded recorded;
    ProjectLibraryRowView still(row("a", false), ColorScheme::light, recorded.actions(), false);
    still.beginRename();
    EXPECT_EQ(still.findChild<QLineEdit*>("titleField"), nullptr);
}

TEST(InterruptedToastView, ButtonsSendTheirActionsAndManageStorageOnlyWhenOffered) {
    Recorded recorded;
    ProjectLibraryToast toast{"Recording interrupted \u2014 saved everything up to 4:32", "Body", "p-1", false};
    InterruptedToastView plain(toast, PMPalette::light(), recorded.actions());
    EXPECT_EQ(plain.findChild<LibraryButton*>("toastManageStorage"), nullptr);
    toast.showManageStorage = true;
    toast.body = std::string(600, 'x') + " long enough to wrap onto many lines";
    InterruptedToastView full(toast, PMPalette::dark(), recorded.actions());
    EXPECT_GT(full.heightForWidth(460), plain.heightForWidth(460)) << "a long body grows the toast in height";
    full.resize(460, full.heightForWidth(460));
    QTest::mouseClick(full.findChild<LibraryButton*>("toastManageStorage"), Qt::LeftButton);
    QTest::mouseClick(full.findChild<LibraryButton*>("toastOpenRecording"), Qt::LeftButton);
    QTest::mouseClick(full.findChild<LibraryButton*>("toastClose"), Qt::LeftButton);
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"manageStorage", "openToast p-1", "dismiss"}));
}

TEST(ProjectLibraryList, MakesRowsOnlyAsTheyScrollIntoViewAndKeepsThemPerProject) {
    std::vector<ProjectLibraryEntry> entries;
    for (int i = 0; i < 500; ++i) {
        ProjectLibraryEntry entry;
        entry.id = "p" + std::to_string(i);
        entry.title = "Project " + std::to_string(i);
        entry.createdAt = ProjectLibraryFixtures::now() - std::chrono::minutes(i);
        entries.push_back(entry);
    }
    auto state = ProjectLibraryViewState::make(entries, "", ProjectLibraryFixtures::now(), std::nullopt,
                                               LibrarySort::newestFirst);
    Recorded recorded;
    ProjectLibraryView view(state, recorded.actions(), true, ColorScheme::light);
    view.resize(940, 640);
    view.show();
    auto made = [&] { return view.list()->viewport()->findChildren<QWidget*>("projectRow").size(); };
    EXPECT_LE(made(), 6u) << "one screen of rows";
    auto visible = view.list()->visibleRows();
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible.front()->row().id, "p0");

    visible.front()->beginRename();
    state.rows[1].title = "Changed elsewhere";
    view.setState(state);
    EXPECT_TRUE(view.list()->visibleRows().front()->isEditing()) << "a new state keeps a rename in progress";
    EXPECT_EQ(view.list()->visibleRows()[1]->row().title, "Changed elsewhere");
}

TEST(ProjectLibraryView, AccentButtonsHandTheirOwnFrameInTheWindowAtThePress) {
    Recorded recorded;
    auto empty =
        ProjectLibraryViewState::make({}, "", ProjectLibraryFixtures::now(), std::nullopt, LibrarySort::newestFirst);
    ProjectLibraryView view(empty, recorded.actions(), true, ColorScheme::dark);
    view.resize(940, 640);
    view.show();
    auto* title = view.findChild<AnchoredButton*>("newRecordingButton");
    auto* start = view.findChild<AnchoredButton*>("startRecordingButton");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isVisible());
    QTest::mouseClick(title, Qt::LeftButton);
    view.resize(1200, 800);
    QTest::mouseClick(title, Qt::LeftButton);
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_EQ(recorded.calls.size(), 3u);
    EXPECT_EQ(recorded.calls[0], "newRecording " + std::to_string(940 - 20 - title->width()) + ",11");
    EXPECT_EQ(recorded.calls[1], "newRecording " + std::to_string(1200 - 20 - title->width()) + ",11");
    EXPECT_NE(recorded.calls[2], recorded.calls[1]);
}

TEST(ProjectLibraryList, ARowThatGoesWhileRenamingSendsNoRename) {
    Recorded recorded;
    auto state =
        ProjectLibraryViewState::make({}, "", ProjectLibraryFixtures::now(), std::nullopt, LibrarySort::newestFirst);
    state.rows = {row("a", false), row("b", false)};
    state.isEmpty = false;
    ProjectLibraryView view(state, recorded.actions(), true, ColorScheme::light);
    view.resize(940, 640);
    view.show();
    QApplication::setActiveWindow(&view);
    view.list()->rowView("a")->beginRename();
    ASSERT_TRUE(view.list()->rowView("a")->findChild<QLineEdit*>("titleField")->hasFocus());
    state.rows.erase(state.rows.begin());
    view.setState(state);
    EXPECT_EQ(view.list()->rowView("a"), nullptr);
    EXPECT_TRUE(recorded.calls.empty());
}

// A rename, a new meta line or another badge change the row's own widgets: the focus on "Copy link" and the buttons a
// screen reader found stay. A row that comes or a link that goes still shows.
TEST(ProjectLibraryView, ValueChangesKeepTheRowsControlsAndFocus) {
    using Change = std::function<void(ProjectLibraryRow&)>;
    const std::pair<const char*, Change> changes[] = {
        {"rename", [](ProjectLibraryRow& shown) { shown.title = "New title"; }},
        {"meta line", [](ProjectLibraryRow& shown) { shown.metaLine = "Yesterday, 9:12 AM"; }},
        {"duration", [](ProjectLibraryRow& shown) { shown.durationText = "12:04"; }},
        {"badge", [](ProjectLibraryRow& shown) { shown.badge = LibraryBadge::interrupted; }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        Recorded recorded;
        auto state = ProjectLibraryViewState::make({}, "", ProjectLibraryFixtures::now(), std::nullopt,
                                                   LibrarySort::newestFirst);
        state.rows = {row("a", true)};
        state.isEmpty = false;
        ProjectLibraryView view(state, recorded.actions(), true, ColorScheme::light);
        view.resize(940, 640);
        view.show();
        QApplication::setActiveWindow(&view);
        QPointer<QAbstractButton> copy = controlNamed(view, QStringLiteral("Copy link"));
        QPointer<QAbstractButton> open = controlNamed(view, QStringLiteral("Old title"));
        QPointer<QAbstractButton> trash = controlNamed(view, QStringLiteral("Delete Old title"));
        ASSERT_TRUE(copy && open && trash);
        copy->setFocus();
        change(state.rows.front());
        view.setState(state);
        EXPECT_EQ(controlNamed(view, QStringLiteral("Copy link")), copy.data());
        EXPECT_EQ(controlNamed(view, QString::fromStdString(state.rows.front().title)), open.data());
        EXPECT_EQ(controlNamed(view, "Delete " + QString::fromStdString(state.rows.front().title)), trash.data());
        EXPECT_EQ(view.focusWidget(), copy.data());
        QTest::mouseClick(copy, Qt::LeftButton);
        EXPECT_EQ(recorded.calls, std::vector<std::string>{"copyLink a"});
    }
}

TEST(ProjectLibraryView, RowsAndLinksThatComeOrGoStillShow) {
    Recorded recorded;
    auto state =
        ProjectLibraryViewState::make({}, "", ProjectLibraryFixtures::now(), std::nullopt, LibrarySort::newestFirst);
    state.rows = {row("a", true)};
    state.isEmpty = false;
    ProjectLibraryView view(state, recorded.actions(), true, ColorScheme::light);
    view.resize(940, 640);
    view.show();
    state.rows.front().hasLiveLink = false;
    state.rows.front().badge = LibraryBadge::none;
    state.rows.push_back(row("b", false));
    state.rows.back().title = "Second take";
    view.setState(state);
    EXPECT_EQ(controlNamed(view, QStringLiteral("Copy link")), nullptr);
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("libraryBadge")), nullptr);
    EXPECT_NE(controlNamed(view, QStringLiteral("Second take")), nullptr);
}

// A reader going down the list hears which project each row's trash button deletes, and pressing it through the
// reader asks to delete that project.
TEST(ProjectLibraryView, EachDeleteButtonNamesItsProjectToAScreenReader) {
    Recorded recorded;
    auto state =
        ProjectLibraryViewState::make({}, "", ProjectLibraryFixtures::now(), std::nullopt, LibrarySort::newestFirst);
    state.rows = {row("a", false), row("b", true)};
    state.rows[0].title = "First take";
    state.rows[1].title = "Second take";
    state.isEmpty = false;
    ProjectLibraryView view(state, recorded.actions(), true, ColorScheme::light);
    view.resize(940, 640);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    EXPECT_EQ(controlNamed(view, QStringLiteral("Delete")), nullptr);
    ASSERT_NE(controlNamed(view, QStringLiteral("Delete Second take")), nullptr);
    QAbstractButton* first = controlNamed(view, QStringLiteral("Delete First take"));
    ASSERT_NE(first, nullptr);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(first);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Delete First take"));
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&recorded] { return !recorded.calls.empty(); }, 3000));
    EXPECT_EQ(recorded.calls, std::vector<std::string>{"delete a"});
}
