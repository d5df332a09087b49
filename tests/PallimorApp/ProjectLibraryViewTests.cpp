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
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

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

namespace {

// A live library of `count` rows "Take a", "Take b", …, every third with a live link, shown in an active window of
// the default size, which has room for three rows and most of a fourth.
struct KeyboardLibrary {
    Recorded recorded;
    ProjectLibraryViewState state;
    std::unique_ptr<ProjectLibraryView> view;

    explicit KeyboardLibrary(size_t count) {
        state = ProjectLibraryViewState::make({}, "", ProjectLibraryFixtures::now(), std::nullopt,
                                              LibrarySort::newestFirst);
        for (size_t i = 0; i < count; ++i) {
            const std::string id(1, char('a' + i));
            state.rows.push_back(row(id, i % 3 == 1));
            state.rows.back().title = "Take " + id;
        }
        state.isEmpty = count == 0;
        state.totalCount = int(count);
        view = std::make_unique<ProjectLibraryView>(state, recorded.actions(), true, ColorScheme::light);
        view->resize(940, 640);
        view->show();
        QApplication::setActiveWindow(view.get());
    }

    ProjectLibraryRowView* rowOf(const QWidget* control) const {
        for (const QWidget* at = control; at; at = at->parentWidget())
            if (auto* found = dynamic_cast<const ProjectLibraryRowView*>(at))
                return const_cast<ProjectLibraryRowView*>(found);
        return nullptr;
    }
    QAbstractButton* openOf(const std::string& id) const { return view->list()->rowView(id)->openButton(); }
    bool whollyInView(const ProjectLibraryRowView* shown) const {
        return shown->isVisible() && view->list()->viewport()->rect().contains(shown->geometry());
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
};

} // namespace

// Tab goes from the search field through the sort menu, every control of every row, rows out of view included, and
// on round to the search field; Shift+Tab goes the same way back. Each row the focus is in is wholly in view.
TEST(ProjectLibraryList, TabAndShiftTabGoThroughEveryRowAndOutOfTheList) {
    KeyboardLibrary library(7);
    std::vector<QString> expected{"Newest first"};
    for (const auto& shown : library.state.rows) {
        expected.push_back(QString::fromStdString(shown.title));
        if (shown.hasLiveLink) expected.push_back("Copy link");
        expected.push_back("Delete " + QString::fromStdString(shown.title));
    }
    expected.push_back("New Recording");
    expected.push_back("Search");
    for (Qt::KeyboardModifiers direction : {Qt::NoModifier, Qt::ShiftModifier}) {
        SCOPED_TRACE(direction == Qt::NoModifier ? "Tab" : "Shift+Tab");
        library.view->searchField()->setFocus();
        std::vector<QString> reached;
        while (reached.size() < 2 * expected.size() && (reached.empty() || reached.back() != "Search")) {
            library.press(Qt::Key_Tab, direction);
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            reached.push_back(focus->accessibleName());
            if (auto* shown = library.rowOf(focus)) {
                EXPECT_TRUE(library.whollyInView(shown)) << reached.back().toStdString();
            }
        }
        std::vector<QString> wanted = expected;
        if (direction == Qt::ShiftModifier) std::reverse(wanted.begin(), wanted.end() - 1);
        EXPECT_EQ(reached, wanted);
    }
}

// Tab from the control before the list comes to the row last focused while it is in view, and to the first row in
// view once the list was scrolled away from it.
TEST(ProjectLibraryList, TabIntoTheListComesToTheRowInView) {
    KeyboardLibrary library(9);
    auto* sort = library.view->findChild<LibraryButton*>("sortButton");
    ASSERT_NE(sort, nullptr);
    library.view->list()->focusRow(2);
    sort->setFocus();
    library.press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), library.openOf("c"));
    sort->setFocus();
    library.view->list()->verticalScrollBar()->setValue(5 * 141);
    library.press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), library.openOf("f"));
}

// The arrows, the page keys, Home and End move the focus to another row's open control, made and scrolled into view
// as it is reached; at the ends they stay.
TEST(ProjectLibraryList, ArrowsPagesHomeAndEndMoveBetweenRows) {
    KeyboardLibrary library(9);
    library.view->list()->focusRow(0);
    const struct Step {
        Qt::Key key;
        const char* reaches;
    } steps[] = {{Qt::Key_Up, "a"},       {Qt::Key_Down, "b"},   {Qt::Key_Down, "c"}, {Qt::Key_PageDown, "f"},
                 {Qt::Key_PageDown, "i"}, {Qt::Key_Down, "i"},   {Qt::Key_Home, "a"}, {Qt::Key_End, "i"},
                 {Qt::Key_PageUp, "f"},   {Qt::Key_PageUp, "c"}, {Qt::Key_Up, "b"},   {Qt::Key_PageUp, "a"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString() + " to " + step.reaches);
        library.press(step.key);
        EXPECT_EQ(QApplication::focusWidget(), library.openOf(step.reaches));
        EXPECT_TRUE(library.whollyInView(library.view->list()->rowView(step.reaches)));
    }
    // From a row's trash button too, and the title field keeps its own keys.
    library.view->list()->rowView("d")->findChild<LibraryButton*>("deleteButton")->setFocus();
    library.press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), library.openOf("e"));
    library.view->list()->rowView("e")->beginRename();
    auto* field = library.view->list()->rowView("e")->findChild<QLineEdit*>("titleField");
    library.press(Qt::Key_Home);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->cursorPosition(), 0);
}

// Return or Enter presses the focused control, so on a row's open control it opens the project; the Delete key on
// any of a row's buttons asks to delete its project; in the title field both keys are the field's.
TEST(ProjectLibraryList, ReturnOpensTheFocusedRowAndDeleteAsksToDeleteIt) {
    const struct Case {
        const char* row;
        const char* control; // the object name, or "open"
        Qt::Key key;
        std::vector<std::string> calls;
    } cases[] = {
        {"a", "open", Qt::Key_Return, {"open a"}},
        {"b", "open", Qt::Key_Enter, {"open b"}},
        {"b", "copyLinkButton", Qt::Key_Return, {"copyLink b"}},
        {"c", "deleteButton", Qt::Key_Return, {"delete c"}},
        {"d", "open", Qt::Key_Delete, {"delete d"}},
        {"e", "copyLinkButton", Qt::Key_Delete, {"delete e"}},
        {"f", "deleteButton", Qt::Key_Delete, {"delete f"}},
        {"a", "open", Qt::Key_Space, {"open a"}},
    };
    KeyboardLibrary library(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.control + " " + QKeySequence(c.key).toString().toStdString());
        library.recorded.calls.clear();
        library.view->list()->focusRow(size_t(c.row[0] - 'a'));
        ProjectLibraryRowView* shown = library.view->list()->rowView(c.row);
        QWidget* control = std::string(c.control) == "open" ? static_cast<QWidget*>(shown->openButton())
                                                            : shown->findChild<LibraryButton*>(c.control);
        ASSERT_NE(control, nullptr);
        control->setFocus();
        library.press(c.key);
        EXPECT_EQ(library.recorded.calls, c.calls);
    }

    library.recorded.calls.clear();
    library.view->list()->focusRow(2);
    ProjectLibraryRowView* renaming = library.view->list()->rowView("c");
    renaming->beginRename();
    library.press(Qt::Key_Home);
    library.press(Qt::Key_Delete);
    library.press(Qt::Key_Return);
    EXPECT_EQ(library.recorded.calls, std::vector<std::string>{"rename c 'ake c'"});
    EXPECT_EQ(QApplication::focusWidget(), renaming->openButton()) << "the focus goes back to the row";
}

// Return in the search field opens the project the search leaves alone, takes the focus to the first of several
// rows, and does nothing when none is left.
TEST(ProjectLibraryView, ReturnInTheSearchFieldOpensTheOnlyRowOrGoesToTheFirst) {
    for (size_t count : {1u, 4u, 0u}) {
        SCOPED_TRACE(count);
        KeyboardLibrary library(count);
        library.state.isEmpty = false; // a search that matched none still shows the list
        library.view->setState(library.state);
        library.view->searchField()->setFocus();
        library.press(Qt::Key_Return);
        EXPECT_EQ(library.recorded.calls, count == 1 ? std::vector<std::string>{"open a"} : std::vector<std::string>{});
        EXPECT_EQ(QApplication::focusWidget(),
                  count > 1 ? static_cast<QWidget*>(library.openOf("a")) : library.view->searchField());
    }
}

// A search that leaves no project says so where the list would be, for the eye and a screen reader alike, while the
// header goes on counting every project (as it does with no search, and unlike a library of fewer); clearing the
// search brings the list back.
TEST(ProjectLibraryView, ASearchThatMatchesNothingSaysSo) {
    const auto& entries = ProjectLibraryFixtures::entries();
    auto searched = [&](const std::string& search) {
        return ProjectLibraryViewState::make(entries, search, ProjectLibraryFixtures::now(), std::nullopt,
                                             LibrarySort::newestFirst);
    };
    ProjectLibraryView view(searched(""), ProjectLibraryActions::none(), true, ColorScheme::light);
    view.resize(940, 640);
    view.show();
    const QRect header(0, 56, 400, 48);
    const QImage everyProject = view.grab(header).toImage();
    auto* noMatches = view.findChild<QLabel*>(QStringLiteral("noMatches"));
    ASSERT_NE(noMatches, nullptr);
    EXPECT_FALSE(noMatches->isVisible());

    auto none = searched("  quarterly ");
    ASSERT_TRUE(none.rows.empty());
    view.setState(none);
    EXPECT_TRUE(noMatches->isVisible());
    EXPECT_EQ(noMatches->text(), QStringLiteral("No projects match \u201Cquarterly\u201D"));
    EXPECT_EQ(noMatches->accessibleName(), noMatches->text());
    EXPECT_TRUE(view.rect().contains(noMatches->geometry()));
    EXPECT_EQ(view.grab(header).toImage(), everyProject) << "the header counts every project, not the rows left";
    none.totalCount -= 1;
    view.setState(none);
    EXPECT_NE(view.grab(header).toImage(), everyProject) << "a library of one project fewer counts one fewer";

    view.setState(searched(""));
    EXPECT_FALSE(noMatches->isVisible());
}

// New states keep the focus on its row while the row is pushed out of view, and a press on a row's button goes on
// through them; when the focused project goes, the focus goes to the row that takes its place, or to the last row.
TEST(ProjectLibraryList, TheFocusAndAPressSurviveNewStates) {
    KeyboardLibrary library(6);
    library.view->list()->focusRow(2);
    QPointer<QAbstractButton> focused = library.openOf("c");
    auto newer = library.state;
    newer.rows.insert(newer.rows.begin(), {row("y", false), row("z", false)});
    library.view->setState(newer);
    ASSERT_FALSE(library.whollyInView(library.view->list()->rowView("c"))) << "pushed out of view";
    EXPECT_EQ(QApplication::focusWidget(), focused.data());
    EXPECT_EQ(library.view->list()->rowView("c")->openButton(), focused.data());

    auto* trash = library.view->list()->rowView("y")->findChild<LibraryButton*>("deleteButton");
    QTest::mousePress(trash, Qt::LeftButton);
    newer.rows[0].title = "Renamed";
    library.view->setState(newer);
    QTest::mouseRelease(trash, Qt::LeftButton);
    EXPECT_EQ(library.recorded.calls, std::vector<std::string>{"delete y"});

    newer.rows.erase(newer.rows.begin() + 4); // "c"
    library.view->setState(newer);
    EXPECT_EQ(QApplication::focusWidget(), library.openOf("d"));
    library.press(Qt::Key_End);
    newer.rows.pop_back();
    library.view->setState(newer);
    EXPECT_EQ(QApplication::focusWidget(), library.openOf("e"));
}

// A screen reader hears a row's open control by the project's title, then the rest of what the row shows.
TEST(ProjectLibraryRowView, TheOpenControlReadsTheTitleThenTheRestOfTheRow) {
    Recorded recorded;
    auto shown = row("a", false);
    shown.title = "Checkout bug";
    shown.durationText = "4:32";
    shown.metaLine = "Today, 3:07 PM \u00B7 198 MB";
    shown.badge = LibraryBadge::interrupted;
    ProjectLibraryRowView view(shown, ColorScheme::dark, recorded.actions(), true);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(view.openButton());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Checkout bug"));
    EXPECT_EQ(node->text(QAccessible::Description),
              QString::fromUtf8("4:32 \u00B7 Today, 3:07 PM \u00B7 198 MB \u00B7 Interrupted"));
    EXPECT_TRUE(node->state().focusable);
    shown.durationText.reset();
    shown.badge = LibraryBadge::linkLive;
    view.setRow(shown, ColorScheme::dark);
    EXPECT_EQ(node->text(QAccessible::Description), QString::fromUtf8("Today, 3:07 PM \u00B7 198 MB \u00B7 Link live"));
}

// A reader reads the list as a list named by the header's words and count, holding every project in the list's order
// whether its row was made or not: End and Page Up make the last rows before those between them. An item out of view
// reads as off screen, its SetFocus action brings the keyboard to it and its Press action opens it. A search names how
// many of all it leaves.
TEST(ProjectLibraryList, AReaderReadsEveryProjectInTheListsOrder) {
    KeyboardLibrary library(10);
    library.view->list()->focusRow(0);
    library.press(Qt::Key_End);
    library.press(Qt::Key_PageUp);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(library.view->list());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("All projects, 10 projects"));
    ASSERT_EQ(list->childCount(), 10);
    for (int i = 0; i < 10; ++i) {
        const ProjectLibraryRow& listed = library.state.rows[size_t(i)];
        SCOPED_TRACE(listed.title);
        QAccessibleInterface* item = list->child(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name).toStdString(), listed.title);
        EXPECT_EQ(item->parent(), list);
        EXPECT_EQ(list->indexOfChild(item), i);
        EXPECT_FALSE(item->state().invisible);
        const ProjectLibraryRowView* made = library.view->list()->rowView(listed.id);
        const bool shows = made->isVisible() && made->geometry().intersects(library.view->list()->viewport()->rect());
        EXPECT_EQ(item->state().offscreen, !shows) << "the rows in view, the focused one among them, are on screen";
    }
    QAccessibleInterface* first = list->child(0);
    EXPECT_TRUE(first->state().offscreen);
    first->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(QApplication::focusWidget(), library.openOf("a"));
    EXPECT_FALSE(first->state().offscreen);
    // A reader's first action opens the project, as Return does; the one to open may be out of view.
    QAccessibleInterface* last = list->child(9);
    ASSERT_EQ(last->actionInterface()->actionNames().value(0), QAccessibleActionInterface::pressAction());
    library.recorded.calls.clear();
    last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(library.recorded.calls, std::vector<std::string>{"open j"});

    const struct Case {
        size_t listed;
        int total;
        const char* name;
    } cases[] = {{2, 10, "All projects, 2 of 10 projects"}, {1, 1, "All projects, 1 project"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectLibraryViewState narrowed = library.state;
        narrowed.rows.resize(c.listed);
        narrowed.totalCount = c.total;
        library.view->setState(narrowed);
        EXPECT_EQ(list->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(list->childCount(), int(c.listed));
    }
}
