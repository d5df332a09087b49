#include "app/Shell/MenuBarController.h"

#include "app/Shell/AppDelegate.h"

#include "PallimorCloud/PallimorConfig.h"
#include "Platform/Async.h"
#include "Platform/TextFormat.h"
#include "app/Common/UserDefaults.h"
#include "app/Library/PallimorDocument.h"
#include "app/Popover/PopoverWindow.h"
#include "app/Recorder/RecorderControl.h"
#include "tests/PallimorApp/PlaceholderWindows.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QSettings>

#include <gtest/gtest.h>

#include <fstream>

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
        std::ofstream(screen) << "screen movie";
        auto id = Platform::newUuidString();
        other.create({screen.string(), std::nullopt, std::nullopt, std::nullopt, name}, id, name,
                     "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z", std::nullopt);
        auto path = temp / (name + ".pallimor");
        App::PallimorDocument::exportProject(other, id, path);
        return path;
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
    recorder->setRecording(true); // recording or paused
    EXPECT_EQ(menuTitles().front(), "Stop Recording");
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
    Platform::blockOn(controller->openDocuments({first, broken, movie, upper}));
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
