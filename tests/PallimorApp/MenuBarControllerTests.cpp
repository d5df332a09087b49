#include "app/Shell/MenuBarController.h"

#include "app/Shell/AppDelegate.h"
#include "app/Shell/OwnSurfaceRegistry.h"

#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/foundation/ElidedName.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Common/UserDefaults.h"
#include "app/Library/PallimorDocument.h"
#include "app/Popover/PopoverWindow.h"
#include "app/Recorder/RecorderControl.h"
#include "tests/PallimorApp/PlaceholderWindows.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>

using App::AppDelegate;
using App::LibraryWindow;
using App::MenuBarController;
using App::RecorderControl;
using App::StatusMenu;
namespace fs = std::filesystem;

namespace {

// The recorder as the controller sees it, with what the controller told it.
class FakeRecorder : public RecorderControl {
public:
    void toggleRecord() override { ++toggles; }
    CaptureEngine::RecordingCoordinator::Phase phase() const override {
        return recording ? CaptureEngine::RecordingCoordinator::Phase::recording
                         : CaptureEngine::RecordingCoordinator::Phase::idle;
    }
    void popoverDidOpen() override { ++opened; }
    void popoverDidClose() override { ++closed; }
    void openProject(const std::string& id) override { openedProjects.push_back(id); }
    void setCallbacks(Callbacks given) override { callbacks = std::move(given); }
    void setUpdater(App::Updater* given) override { updater = given; }

    void setRecording(bool value) {
        recording = value;
        emit recordingChanged(value);
    }

    bool recording = false;
    int toggles = 0;
    int opened = 0;
    int closed = 0;
    std::vector<std::string> openedProjects;
    Callbacks callbacks;
    App::Updater* updater = nullptr;
};

// The offscreen platform has no system tray: the controller runs as it does on a desktop without one.
class MenuBarControllerTest : public testing::Test {
protected:
    void SetUp() override {
        env.set("XDG_DATA_HOME", (temp / "data").string());
        env.set("XDG_CONFIG_HOME", (temp / "config").string());
        env.set("HOME", (temp / "home").string());
        // No display for the record shortcut: the shared test display's keys are not this test's to take.
        env.set("DISPLAY", ":987654");
        App::UserDefaults::standard()->remove("com.pallimor.hasCompletedOnboarding");
        auto factories = App::PlaceholderWindows::factories();
        factories.recorder = [this] {
            auto made = std::make_unique<FakeRecorder>();
            recorder = made.get();
            return made;
        };
        controller = std::make_unique<MenuBarController>(factories);
    }
    void TearDown() override {
        controller.reset();
        App::UserDefaults::standard()->remove("com.pallimor.hasCompletedOnboarding");
    }

    std::vector<std::string> menuTitles() {
        controller->showMenu();
        std::vector<std::string> titles;
        for (QAction* action : controller->statusMenu()->actions())
            if (!action->isSeparator()) titles.push_back(action->text().section(QLatin1Char('\t'), 0, 0).toStdString());
        controller->statusMenu()->close();
        return titles;
    }

    // A bundle another store exported.
    fs::path bundle(const std::string& name) {
        Editor::ProjectStore other(temp / "elsewhere" / "projects");
        fs::create_directories(temp / "elsewhere" / "media");
        auto screen = temp / "elsewhere" / "media" / (name + ".mp4");
        fs::copy_file(TestSupport::editorFixture().screenVideo, screen, fs::copy_options::overwrite_existing);
        auto id = Platform::newUuidString();
        other.create({screen.string(), std::nullopt, std::nullopt, std::nullopt, name}, id, name,
                     "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z", std::nullopt);
        auto path = temp / (name + ".pallimor");
        App::PallimorDocument::exportProject(other, id, path);
        return path;
    }

    // The titles of the projects the application's store lists.
    static std::multiset<std::string> storedTitles() {
        Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
        std::multiset<std::string> titles;
        for (const auto& project : store.projects()) titles.insert(project.title);
        return titles;
    }

    TestSupport::TempDir temp;
    CloudTests::ScopedEnvironment env;
    FakeRecorder* recorder = nullptr;
    std::unique_ptr<MenuBarController> controller;
};

} // namespace

TEST_F(MenuBarControllerTest, StatusMenuFollowsTheTakeAndDrivesTheRecorder) {
    ASSERT_EQ(controller->statusItem(), nullptr);
    EXPECT_EQ(menuTitles(), (std::vector<std::string>{"Start Recording", "Library\u2026", "Settings\u2026",
                                                      "Show Onboarding\u2026", "About Pallimor", "Quit Pallimor"}));
    // A take is told of the program's windows as it starts, and asks at each press where they are then; the menu
    // opened to stop it, whose X window each opening makes anew, is one of them, so the click on "Stop Recording"
    // is no click of the take.
    const auto ownWindowsNow = App::OwnSurfaceRegistry::windowsNow();
    recorder->setRecording(true); // recording or paused
    controller->showMenu();
    EXPECT_EQ(controller->statusMenu()->actions().front()->text().section(QLatin1Char('\t'), 0, 0), "Stop Recording");
    const auto menu = static_cast<uint32_t>(controller->statusMenu()->winId());
    const std::vector<uint32_t> known = ownWindowsNow();
    EXPECT_NE(std::find(known.begin(), known.end(), menu), known.end());
    controller->statusMenu()->close();
    controller->perform(StatusMenu::Action::toggleRecord);
    EXPECT_EQ(recorder->toggles, 1);
    // The popover's download banner follows the application's one updater, the one Settings shows.
    EXPECT_EQ(recorder->updater, &controller->updater());
}

TEST_F(MenuBarControllerTest, LibraryIsMadeOnceAndItsPickerTogglesTheLibraryPopover) {
    controller->showLibraryPicker(QRect(10, 10, 80, 24)); // no library window yet: nothing
    EXPECT_FALSE(controller->libraryPopover()->isVisible());
    controller->presentLibrary();
    LibraryWindow* library = controller->library();
    ASSERT_NE(library, nullptr);
    controller->perform(StatusMenu::Action::showLibrary);
    EXPECT_EQ(controller->library(), library);

    controller->showLibraryPicker(QRect(10, 10, 80, 24));
    EXPECT_TRUE(controller->libraryPopover()->isVisible());
    EXPECT_EQ(recorder->opened, 1);
    controller->showLibraryPicker(QRect(10, 10, 80, 24));
    EXPECT_FALSE(controller->libraryPopover()->isVisible());
    // The recorder hears of the close once the deferral ran, and only then.
    EXPECT_EQ(recorder->closed, 0);
    QElapsedTimer waited;
    waited.start();
    while (recorder->closed == 0 && waited.elapsed() < 5000) QCoreApplication::processEvents();
    EXPECT_EQ(recorder->closed, 1);

    recorder->callbacks.onShowLibrary();
    EXPECT_EQ(controller->library(), library);
}

TEST_F(MenuBarControllerTest, OnlyTheNewestFirstRunWindowIsFinishedByItsTake) {
    controller->presentOnboarding();
    controller->presentOnboarding(); // the first is replaced
    recorder->setRecording(true);
    EXPECT_TRUE(App::UserDefaults::standard()->value("com.pallimor.hasCompletedOnboarding").toBool());
}

TEST_F(MenuBarControllerTest, OpenedBundlesAreImportedAndTheLastGoodOneOpens) {
    auto first = bundle("First");
    auto broken = temp / "Broken.pallimor";
    fs::create_directories(broken); // no project.json
    auto movie = temp / "movie.mp4";
    std::ofstream(movie) << "not a bundle";
    auto upper = temp / "Upper.PALLIMOR";
    fs::copy(first, upper, fs::copy_options::recursive);

    testing::internal::CaptureStderr();
    TestSupport::blockOn(controller->openDocuments({first, broken, movie, upper}));
    auto log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[Pallimor] failed to import Broken.pallimor: "), std::string::npos) << log;

    Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
    auto projects = store.projects();
    ASSERT_EQ(projects.size(), 1u) << "the capitalised extension is not a bundle";
    ASSERT_EQ(recorder->openedProjects.size(), 1u);
    EXPECT_EQ(recorder->openedProjects[0], projects[0].id);
    ASSERT_NE(controller->library(), nullptr);
    EXPECT_TRUE(controller->library()->window()->isVisible());
}

TEST_F(MenuBarControllerTest, FilesThatArriveBeforeLaunchingFinishedAreOpenedAfterIt) {
    auto factories = App::PlaceholderWindows::factories();
    FakeRecorder* delegateRecorder = nullptr;
    factories.recorder = [&delegateRecorder] {
        auto made = std::make_unique<FakeRecorder>();
        delegateRecorder = made.get();
        return made;
    };
    AppDelegate delegate(factories);
    bool drained = false;
    QObject::connect(&delegate, &AppDelegate::openQueueDrained, [&drained] { drained = true; });
    delegate.open({bundle("Early").string()});
    delegate.open({bundle("Later").string()});
    EXPECT_EQ(delegate.controller(), nullptr);

    delegate.applicationDidFinishLaunching();
    QElapsedTimer waited;
    waited.start();
    while (!drained && waited.elapsed() < 20'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(drained);
    Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
    EXPECT_EQ(store.projects().size(), 2u) << "both kept, none dropped";
    ASSERT_EQ(delegateRecorder->openedProjects.size(), 2u) << "each request opens its own";
    for (const auto& project : store.projects())
        EXPECT_EQ(project.id, delegateRecorder->openedProjects[project.title == "Early" ? 0 : 1]) << "in order";
}

// A bundle handed over twice (two starts of a double-click, a start and a bus call) is imported once, whether the
// second comes while the first waits for launching or while it is being imported.
TEST_F(MenuBarControllerTest, ABundleHandedOverTwiceIsImportedOnce) {
    auto factories = App::PlaceholderWindows::factories();
    factories.recorder = [] { return std::make_unique<FakeRecorder>(); };
    AppDelegate delegate(factories);
    bool drained = false;
    QObject::connect(&delegate, &AppDelegate::openQueueDrained, [&drained] { drained = true; });
    auto twice = bundle("Twice").string();
    auto once = bundle("Once").string();
    delegate.open({twice});
    delegate.open({twice, twice, once});
    delegate.applicationDidFinishLaunching();
    delegate.open({twice}); // while the first is under way
    QElapsedTimer waited;
    waited.start();
    while (!drained && waited.elapsed() < 20'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(drained);
    EXPECT_EQ(storedTitles(), (std::multiset<std::string>{"Once", "Twice"}));
}

// The same bundle handed over again right after its import (two `Open` calls back to back, two starts at once), or
// spelt another way (through "." and "..", with a trailing slash), is the same hand-over: one project.
TEST_F(MenuBarControllerTest, ABundleHandedOverAgainOrSpeltOtherwiseMakesOneProject) {
    auto factories = App::PlaceholderWindows::factories();
    factories.recorder = [] { return std::make_unique<FakeRecorder>(); };
    AppDelegate delegate(factories);
    int drained = 0;
    QObject::connect(&delegate, &AppDelegate::openQueueDrained, [&drained] { ++drained; });
    auto waitForDrain = [&](int count) { return TestSupport::pumpUntil([&] { return drained >= count; }, 20'000); };
    auto handed = bundle("Handed");
    fs::create_directories(temp / "sub");
    delegate.applicationDidFinishLaunching();
    delegate.open({handed.string()});
    ASSERT_TRUE(waitForDrain(1));
    delegate.open({handed.string()});
    delegate.open({(temp / "sub" / ".." / "." / "Handed.pallimor").string()});
    delegate.open({handed.string() + "/"});
    delegate.open({bundle("Other").string() + "/"}); // a new bundle named with its slash still comes in
    // Until the last hand-over is in: the queue may have said it was drained between two of them (a busy machine
    // failed this on two cores). The repeats came before it and are admitted in order.
    TestSupport::pumpUntil([&] { return drained >= 2 && storedTitles().count("Other") > 0; }, 20'000);
    EXPECT_EQ(storedTitles(), (std::multiset<std::string>{"Handed", "Other"}));
}

// One bundle reached through a linked folder, or through a link to the bundle itself, is still the one bundle: handed
// over both ways at once, it becomes one project.
TEST_F(MenuBarControllerTest, ABundleReachedThroughALinkedFolderMakesOneProject) {
    auto factories = App::PlaceholderWindows::factories();
    factories.recorder = [] { return std::make_unique<FakeRecorder>(); };
    AppDelegate delegate(factories);
    bool drained = false;
    QObject::connect(&delegate, &AppDelegate::openQueueDrained, [&drained] { drained = true; });
    auto real = bundle("Linked");
    fs::create_directory_symlink(temp.path(), temp / "through-a-link");
    fs::create_directory_symlink(real, temp / "Alias.pallimor");
    delegate.applicationDidFinishLaunching();
    delegate.open({real.string()});
    delegate.open({(temp / "through-a-link" / "Linked.pallimor").string(), (temp / "Alias.pallimor").string()});
    QElapsedTimer waited;
    waited.start();
    while (!drained && waited.elapsed() < 20'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(drained);
    Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
    EXPECT_EQ(store.projects().size(), 1u);
}

// A bundle that fails to import says so on screen, over the library, in words the user reads: which bundle and
// why, never an error type's name.
TEST_F(MenuBarControllerTest, AFailedImportIsExplainedInAnAlert) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        std::string reason;
    };
    const Case cases[] = {
        {"no project file", [](const fs::path& b) { fs::remove(b / "project.json"); },
         "It isn\u2019t a Pallimor project: its project file is missing."},
        {"no screen recording", [](const fs::path& b) { fs::remove(b / "screen.mp4"); },
         "Its screen recording is missing."},
        {"a damaged project file", [](const fs::path& b) { std::ofstream(b / "project.json") << "{\"title\": "; },
         "Its project file is damaged."},
        {"a playlist as its movie",
         [](const fs::path& b) { std::ofstream(b / "screen.mp4") << "#EXTM3U\n#EXTINF:1,\n/etc/passwd\n"; },
         "Its file \u201Cscreen.mp4\u201D isn\u2019t a movie or sound Pallimor can open."},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto damaged = bundle("Damaged");
        testCase.damage(damaged);
        testing::internal::CaptureStderr();
        TestSupport::blockOn(controller->openDocuments({damaged}));
        testing::internal::GetCapturedStderr();
        QMessageBox* alert = controller->importAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->text().toStdString(), "\u201CDamaged.pallimor\u201D couldn't be imported.");
        EXPECT_EQ(alert->informativeText().toStdString(), testCase.reason);
        EXPECT_EQ(alert->accessibleName(), alert->text());
        EXPECT_EQ(alert->parentWidget(), controller->library()->window()) << "over the library";
        alert->close();
        fs::remove_all(damaged);
        fs::remove_all(temp / "elsewhere");
    }
    EXPECT_TRUE(Editor::ProjectStore(PallimorCloud::PallimorConfig::projectsDirectory()).projects().empty());
}

// A bundle's name can hold any bytes: the line about its failed import escapes them, so none acts on the terminal.
TEST_F(MenuBarControllerTest, AFailedImportNamesTheBundleEscaped) {
    auto broken = temp / "\x1b]0;pwned\x07\nfake line.pallimor";
    fs::create_directories(broken); // no project.json
    testing::internal::CaptureStderr();
    TestSupport::blockOn(controller->openDocuments({broken}));
    auto log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[Pallimor] failed to import \\x1b]0;pwned\\x07\\nfake line.pallimor: "), std::string::npos)
        << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    EXPECT_EQ(log.find("\nfake line"), std::string::npos);
}

// A bundle's name can be of any length (an address handed over the bus names no file, but is named all the same): the
// alert and the log line show its two ends, so neither lays out more than a line of it.
TEST_F(MenuBarControllerTest, AFailedImportNamesALongBundleByItsEnds) {
    const std::string name = "Start" + std::string(200'000, 'x') + "End.pallimor";
    testing::internal::CaptureStderr();
    TestSupport::blockOn(controller->openDocuments({temp / name}));
    auto log = testing::internal::GetCapturedStderr();
    QMessageBox* alert = controller->importAlert();
    ASSERT_NE(alert, nullptr);
    const QString text = alert->text();
    EXPECT_LE(std::size_t(text.size()), Platform::elidedNameLength + 30) << text.size();
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("\u201CStartxxx"))) << text.left(40).toStdString();
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("xxEnd.pallimor\u201D couldn't be imported.")))
        << text.right(60).toStdString();
    EXPECT_LT(log.size(), 1000u);
    alert->close();
}

// However many bundles fail at once, one alert within the screen, its OK on it, names the first few and counts the
// rest; a few more than it names are all named.
TEST_F(MenuBarControllerTest, ManyFailedImportsMakeOneAlertWithinTheScreen) {
    const struct Case {
        int bundles;
        const char* text;
        int lines;
        const char* last;
    } cases[] = {{1000, "1,000 projects couldn't be imported.", 7, "and 994 more"},
                 {7, "7 projects couldn't be imported.", 7, "\u201CMissing 6.pallimor\u201D: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<fs::path> missing;
        for (int i = 0; i < c.bundles; ++i) missing.push_back(temp / ("Missing " + std::to_string(i) + ".pallimor"));
        testing::internal::CaptureStderr();
        TestSupport::blockOn(controller->openDocuments(missing));
        testing::internal::GetCapturedStderr();
        QMessageBox* alert = controller->importAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text().toStdString(), c.text);
        const QStringList lines = alert->informativeText().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_TRUE(lines.front().startsWith(QString::fromUtf8("\u201CMissing 0.pallimor\u201D: ")))
            << lines.front().toStdString();
        EXPECT_TRUE(lines.back().startsWith(QString::fromUtf8(c.last))) << lines.back().toStdString();
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return alert->isVisible(); }, 10'000));
        const QRect screen = alert->screen()->availableGeometry();
        EXPECT_LE(alert->height(), screen.height());
        EXPECT_LE(alert->width(), screen.width());
        auto* ok = alert->button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()))) << "its OK can be pressed";
        alert->close();
    }
}

// "About Pallimor" shows its box and returns at once (a quit or a call over the bus is handled while it shows); asked
// again, the one box comes forward; the box goes with the controller, and so does a status menu left open.
TEST_F(MenuBarControllerTest, TheAboutBoxIsShownOnceAndGoesWithTheController) {
    auto aboutBoxes = [] {
        std::vector<QMessageBox*> boxes;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->objectName() == "aboutBox")
                boxes.push_back(box);
        return boxes;
    };
    controller->perform(StatusMenu::Action::showAbout);
    controller->perform(StatusMenu::Action::showAbout);
    ASSERT_EQ(aboutBoxes().size(), 1u);
    QPointer<QMessageBox> box = aboutBoxes().front();
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->text().startsWith("Pallimor ")) << box->text().toStdString();
    controller->showMenu();
    QPointer<QMenu> menu = controller->statusMenu();
    ASSERT_TRUE(menu && menu->isVisible());
    controller.reset();
    EXPECT_TRUE(box.isNull());
    EXPECT_TRUE(menu.isNull());
}
