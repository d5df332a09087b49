#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Common/DialogFolders.h"
#include "app/Common/UserDefaults.h"
#include "app/Editor/Window/EditorFixture.h"
#include "app/Editor/Window/EditorWindowController.h"
#include "app/Editor/Window/EditorWindows.h"
#include "app/Library/LibraryButton.h"
#include "app/Library/PallimorDocument.h"
#include "app/Library/ProjectLibraryList.h"
#include "app/Library/ProjectLibraryRowView.h"
#include "app/Library/ProjectLibraryView.h"
#include "app/Library/ProjectLibraryWindowController.h"
#include "app/Recorder/RecorderControl.h"
#include "app/Shell/MenuBarController.h"
#include "tests/PallimorApp/PlaceholderWindows.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/FolderContents.h"
#include "tests/support/ReadyTask.h"
#include "tests/support/SignalCount.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using namespace App;

namespace {

class QuietRecorder : public RecorderControl {
public:
    void toggleRecord() override {}
    CaptureEngine::RecordingCoordinator::Phase phase() const override {
        return CaptureEngine::RecordingCoordinator::Phase::idle;
    }
    void popoverDidOpen() override {}
    void popoverDidClose() override {}
    void openProject(const std::string& id) override { opened.push_back(id); }
    void setCallbacks(Callbacks) override {}

    std::vector<std::string> opened;
};

// The application's library window, made by the menu-bar controller as the application makes it, over a store
// and recordings folder of the test's own.
class ProjectLibraryWindowEnv : public testing::Test {
protected:
    void SetUp() override {
        env.set("XDG_DATA_HOME", (temp / "data").string());
        env.set("XDG_CONFIG_HOME", (temp / "config").string());
        env.set("HOME", (temp / "home").string());
        env.set("DISPLAY", ":987654"); // the record shortcut is not this test's to take
        App::UserDefaults::standard()->setValue("com.pallimor.hasCompletedOnboarding", true);
        auto factories = PlaceholderWindows::factories();
        factories.library = ProjectLibraryWindowController::make;
        factories.recorder = [this] {
            auto made = std::make_unique<QuietRecorder>();
            recorder = made.get();
            return made;
        };
        controller = std::make_unique<MenuBarController>(factories);
    }
    void TearDown() override {
        controller.reset();
        App::UserDefaults::standard()->remove("com.pallimor.hasCompletedOnboarding");
    }

    // A bundle another store exported, with its screen movie and an added source.
    fs::path bundle() {
        Editor::ProjectStore other(temp / "elsewhere" / "projects");
        fs::create_directories(temp / "elsewhere" / "media");
        auto screen = temp / "elsewhere" / "media" / "Take.mp4";
        // Real media: an import refuses a movie or sound the editor cannot open.
        fs::copy_file(TestSupport::editorFixture().screenVideo, screen);
        fs::copy_file(TestSupport::editorFixture().screenVideo, temp / "elsewhere" / "media" / "Take.source-A1.m4a");
        auto id = Platform::newUuidString();
        other.create({screen.string(), std::nullopt, std::nullopt, std::nullopt, "Take"}, id, "Handed over",
                     "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z", std::nullopt);
        auto path = temp / "Handed over.pallimor";
        PallimorDocument::exportProject(other, id, path);
        return path;
    }

    // The bundle imported as the only project, and listed: its id, its media and its row (none, the failure reported,
    // when it is not so).
    struct Listed {
        std::string id;
        fs::path media;
        ProjectLibraryRowView* row = nullptr;
    };
    Listed importAndList() {
        TestSupport::blockOn(controller->openDocuments({bundle()}));
        const auto projects = Editor::ProjectStore(PallimorCloud::PallimorConfig::projectsDirectory()).projects();
        EXPECT_EQ(projects.size(), 1u);
        if (projects.size() != 1) return {};
        return {projects[0].id, fs::path(*projects[0].recordingPath), waitForRow(projects[0].id)};
    }

    ProjectLibraryWindowController& library() {
        auto* made = dynamic_cast<ProjectLibraryWindowController*>(controller->library());
        EXPECT_NE(made, nullptr);
        return *made;
    }

    ProjectLibraryRowView* waitForRow(const std::string& id) {
        ProjectLibraryRowView* row = nullptr;
        bool listed = QTest::qWaitFor([&] { return (row = library().view().list()->rowView(id)) != nullptr; }, 10'000);
        EXPECT_TRUE(listed);
        return row;
    }

    TestSupport::TempDir temp;
    CloudTests::ScopedEnvironment env;
    QuietRecorder* recorder = nullptr;
    std::unique_ptr<MenuBarController> controller;
};

// Acts on the next alert as soon as it is up, from the event loop (an alert that ran a loop of its own included).
void onNextAlert(std::function<void(QMessageBox&)> act) {
    QTimer::singleShot(50, [act] {
        auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!alert) return onNextAlert(act);
        act(*alert);
    });
}

QFileDialog* shownSavePanel() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible()) return panel;
    return nullptr;
}

// Presses the alert's "Delete" as soon as it is up.
void confirmNextAlert() {
    onNextAlert([](QMessageBox& alert) {
        for (QAbstractButton* button : alert.buttons())
            if (button->text() == "Delete") button->click();
    });
}

} // namespace

TEST_F(ProjectLibraryWindowEnv, ImportRenameExportAndDeleteThroughTheWindow) {
    TestSupport::blockOn(controller->openDocuments({bundle()}));
    Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
    ASSERT_EQ(store.projects().size(), 1u);
    std::string id = store.projects()[0].id;
    ASSERT_EQ(recorder->opened, std::vector<std::string>{id}) << "an imported bundle opens";
    ASSERT_TRUE(library().window()->isVisible());
    auto* row = waitForRow(id);
    ASSERT_NE(row, nullptr) << "the imported project is listed";
    EXPECT_EQ(row->row().title, "Handed over");

    // Rename in place: the menu's "Rename", a new title typed, Return.
    QMenu* menu = row->makeContextMenu();
    menu->findChild<QAction*>("menuRename")->trigger();
    auto* field = row->findChild<QLineEdit*>("titleField");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), "Handed over");
    field->selectAll();
    QTest::keyClicks(field, "Quarterly review");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->row().title == "Quarterly review"; }, 10'000));
    EXPECT_EQ(store.projects()[0].title, "Quarterly review");

    // Export: the save panel's answer is the test's; the bundle carries the media and the added source.
    auto& model = library().model();
    std::vector<std::string> suggested;
    model.prompts.exportDestination = [&](std::string name) {
        suggested.push_back(name);
        return TestSupport::ready(std::optional<fs::path>(temp / "out" / name));
    };
    QSignalSpy exported(&model, &ProjectLibraryModel::exportFinished);
    row->makeContextMenu()->findChild<QAction*>("menuExport")->trigger();
    ASSERT_TRUE(TestSupport::reachesCount(exported, 1, 10'000));
    EXPECT_EQ(exported.at(0).at(0).toString(), QString());
    EXPECT_EQ(suggested, std::vector<std::string>{"Quarterly review.pallimor"});
    auto written = temp / "out" / "Quarterly review.pallimor";
    EXPECT_TRUE(fs::is_regular_file(written / "project.json"));
    EXPECT_TRUE(fs::is_regular_file(written / "screen.mp4"));
    EXPECT_TRUE(fs::is_regular_file(written / "screen.source-A1.m4a"));

    // Delete with the trash button and the real alert: the imported media inside the recordings folder goes.
    auto media = fs::path(*store.projects()[0].recordingPath);
    ASSERT_TRUE(fs::exists(media));
    auto* trash = row->findChild<LibraryButton*>("deleteButton");
    ASSERT_NE(trash, nullptr);
    QSignalSpy deleted(&model, &ProjectLibraryModel::deleted);
    confirmNextAlert();
    QTest::mouseClick(trash, Qt::LeftButton);
    ASSERT_TRUE(TestSupport::reachesCount(deleted, 1, 10'000));
    EXPECT_TRUE(store.projects().empty());
    EXPECT_FALSE(fs::exists(media));
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.state().isEmpty; }, 10'000));
    auto* start = library().view().findChild<AnchoredButton*>("startRecordingButton");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isVisible()) << "the empty library welcomes the first recording";
    EXPECT_TRUE(fs::exists(written / "screen.mp4")) << "the exported bundle is the user's own";
}

// Deleting a project whose editor is open closes that editor, as the confirmation said all its edits would go: the
// window closes first (its close sequence saves and commits what it holds), and only then do the project and its
// media go, so the editor writes nothing after them and is never left showing a project that is not there.
TEST_F(ProjectLibraryWindowEnv, DeletingAProjectClosesItsOpenEditorFirst) {
    const auto [id, media, row] = importAndList();
    ASSERT_NE(row, nullptr);
    Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
    EditorWindows& editors = EditorWindows::shared();
    QSignalSpy opened(&editors, &EditorWindows::windowOpened);
    EditorWindows::Options options;
    options.projectsDirectory = PallimorCloud::PallimorConfig::projectsDirectory();
    editors.open(EditorFixture::forProject(*store.recording(id), id), "Pallimor \u2014 Handed over", options);
    ASSERT_TRUE(TestSupport::reachesCount(opened, 1, 90'000));
    QPointer<QWidget> editor = editors.window(id)->window();
    ASSERT_TRUE(editor->isVisible());

    QSignalSpy closed(&editors, &EditorWindows::windowClosed);
    bool closedBeforeTheFilesWent = false;
    QObject::connect(&library().model(), &ProjectLibraryModel::deleted, &library().model(),
                     [&] { closedBeforeTheFilesWent = closed.count() == 1; });
    QSignalSpy deleted(&library().model(), &ProjectLibraryModel::deleted);
    confirmNextAlert();
    QTest::mouseClick(row->findChild<LibraryButton*>("deleteButton"), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::reachesCount(deleted, 1, 60'000));
    EXPECT_TRUE(closedBeforeTheFilesWent);
    EXPECT_EQ(editors.window(id), nullptr);
    EXPECT_TRUE(editor.isNull() || !editor->isVisible()) << "the editor of the deleted project still shows";
    EXPECT_FALSE(store.hasProject(id));
    EXPECT_FALSE(fs::exists(media));
}

// A key pressed out of habit on the delete confirmation keeps the project: Enter, like Escape, answers Cancel. The
// confirmation is modal to the library window only, and the project, its row and its media stay.
TEST_F(ProjectLibraryWindowEnv, EnterOrEscapeOnTheDeleteConfirmationKeepsTheProject) {
    const auto [id, media, row] = importAndList();
    ASSERT_NE(row, nullptr);
    Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
    QSignalSpy deleted(&library().model(), &ProjectLibraryModel::deleted);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QPointer<QMessageBox> asked;
        onNextAlert([&](QMessageBox& alert) {
            asked = &alert;
            EXPECT_EQ(alert.text(), QString::fromUtf8("Delete \u201CHanded over\u201D?"));
            EXPECT_EQ(alert.parentWidget(), library().window());
            EXPECT_EQ(alert.windowModality(), Qt::WindowModal);
            QTest::keyClick(&alert, key);
        });
        QTest::mouseClick(row->findChild<LibraryButton*>("deleteButton"), Qt::LeftButton);
        // Answered and read: the alert is gone, and a deletion it allowed would have been started by then.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isNull(); }, 10'000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked.isNull(); }, 10'000));
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60'000));
        QCoreApplication::processEvents();
        EXPECT_EQ(deleted.count(), 0);
        EXPECT_EQ(store.projects().size(), 1u);
        EXPECT_TRUE(fs::exists(media));
        EXPECT_EQ(library().view().list()->rowView(id), row) << "the row stays";
    }
}

// The library goes while its delete confirmation is open (the application quits underneath it): the confirmation
// goes with its window, unanswered, and nothing is deleted.
TEST_F(ProjectLibraryWindowEnv, TheDeleteConfirmationGoesWithItsWindowUnanswered) {
    const auto [id, media, row] = importAndList();
    ASSERT_NE(row, nullptr);
    Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
    QPointer<QMessageBox> asked;
    onNextAlert([&](QMessageBox& alert) {
        asked = &alert;
        controller.reset();
    });
    QTest::mouseClick(row->findChild<LibraryButton*>("deleteButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller == nullptr; }, 10'000));
    EXPECT_TRUE(asked.isNull()) << "the confirmation went with the library window";
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60'000));
    QCoreApplication::processEvents();
    EXPECT_EQ(store.projects().size(), 1u);
    EXPECT_TRUE(fs::exists(media));
}

// Ctrl+W closes the library as it closes the editor and Settings, from wherever the focus is in it: the search field,
// a project's row, or a title being renamed, whose new title is kept as the window goes.
TEST_F(ProjectLibraryWindowEnv, CtrlWClosesTheWindowFromWhereverTheFocusIs) {
    TestSupport::blockOn(controller->openDocuments({bundle()}));
    Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
    ASSERT_EQ(store.projects().size(), 1u);
    const std::string id = store.projects()[0].id;
    auto* row = waitForRow(id);
    ASSERT_NE(row, nullptr);
    const struct Case {
        const char* focus;
        std::function<QWidget*()> place; // puts the focus there and returns the widget holding it
        std::string titleAfter;
    } cases[] = {
        {"the search field",
         [this] {
             library().view().searchField()->setFocus(Qt::TabFocusReason);
             return library().view().searchField();
         },
         "Handed over"},
        {"a project's row",
         [row] {
             row->setFocus(Qt::TabFocusReason);
             return row;
         },
         "Handed over"},
        {"a title being renamed",
         [row]() -> QWidget* {
             row->makeContextMenu()->findChild<QAction*>("menuRename")->trigger();
             auto* field = row->findChild<QLineEdit*>("titleField");
             if (field == nullptr) return nullptr;
             field->selectAll();
             QTest::keyClicks(field, "Kept as typed");
             return field;
         },
         "Kept as typed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        controller->presentLibrary();
        QWidget* window = library().window();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget* focus = c.place();
        ASSERT_NE(focus, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == focus; }));
        QTest::keyClick(focus, Qt::Key_W, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5'000)) << "Ctrl+W closed the library";
        EXPECT_TRUE(QTest::qWaitFor([&] { return store.projects()[0].title == c.titleAfter; }, 10'000))
            << store.projects()[0].title;
    }
}

// A bundle's name typed in the real save panel that no file can have, past what the panel counts (plain letters) or
// within it (a euro sign is one character and three bytes): the panel closes and the library says why, with nothing
// written, where the panel stayed open saying nothing or the export failed on the system's own words.
TEST_F(ProjectLibraryWindowEnv, ABundleNameTooLongForAFileIsToldWhy) {
    TestSupport::blockOn(controller->openDocuments({bundle()}));
    Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
    ASSERT_EQ(store.projects().size(), 1u);
    auto* row = waitForRow(store.projects()[0].id);
    ASSERT_NE(row, nullptr);
    const fs::path out = temp / "out";
    fs::create_directories(out);
    DialogFolders::remember(*App::UserDefaults::standard(), DialogFolders::project, out / "last.pallimor");
    std::string euros;
    for (int i = 0; i < 86; ++i) euros += "\u20AC";
    const struct Row {
        const char* what;
        std::string typed;
    } rows[] = {{"304 plain characters", std::string(295, 'x') + ".pallimor"},
                {"267 bytes in 95 characters", euros + ".pallimor"}};
    auto& model = library().model();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QSignalSpy exported(&model, &ProjectLibraryModel::exportFinished);
        std::string told;
        onNextAlert([&told](QMessageBox& alert) {
            told = alert.text().toStdString() + " | " + alert.informativeText().toStdString();
            alert.accept();
        });
        row->makeContextMenu()->findChild<QAction*>("menuExport")->trigger();
        QFileDialog* panel = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = shownSavePanel()) != nullptr; }, 10'000));
        auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->selectAll();
        // Key by key, each with the text it types: Qt Test's own typing knows no key for a euro sign.
        for (const QChar letter : QString::fromStdString(r.typed))
            QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(letter), Qt::NoModifier);
        QTest::keyClick(name, Qt::Key_Return);
        ASSERT_TRUE(TestSupport::reachesCount(exported, 1, 10'000)) << "the panel stays open, saying nothing";
        EXPECT_EQ(told, "Couldn\u2019t export the project | \u201c" + (out / r.typed).string() +
                            "\u201d has too long a name: a file name holds at most 255 bytes, and this one has " +
                            std::to_string(r.typed.size()) + ". Choose a shorter name.");
        EXPECT_EQ(TestSupport::namesIn(out), std::set<std::string>{});
    }
}
