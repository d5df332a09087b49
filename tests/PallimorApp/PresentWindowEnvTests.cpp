// Windows the person minimised, brought back by the ways the application offers, in the real application on a
// display with a window manager (openbox) and a tray: the X server's own state says what the person sees.

#include "Editor/Project/ProjectStore.h"
#include "PallimorCloud/PallimorConfig.h"
#include "Platform/foundation/TextFormat.h"
#include "tests/PallimorApp/ApplicationEnvFixture.h"
#include "tests/PallimorApp/ScreenReaderRun.h"
#include "tests/support/EditorFixtureFolder.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using ApplicationEnvSupport::ApplicationEnv;
using ApplicationEnvSupport::readScreen;
using ApplicationEnvSupport::waitUntil;

namespace {

class PresentWindowEnv : public ApplicationEnv {
protected:
    // A window manager, which the display of the test's own lacks: it is what minimises a window and gives it back.
    void SetUp() override {
        ApplicationEnv::SetUp();
        windowManager.setProcessEnvironment(environment());
        windowManager.start("openbox", {"--sm-disable"});
        ASSERT_TRUE(windowManager.waitForStarted());
        ASSERT_TRUE(waitUntil([] {
            QProcess xprop;
            xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            xprop.waitForFinished(30'000);
            return xprop.readAllStandardOutput().contains("window id");
        })) << "openbox did not start";
    }

    void TearDown() override {
        ApplicationEnv::TearDown();
        stop(windowManager);
    }

    static std::string property(const std::string& window, const char* name) {
        QProcess xprop;
        xprop.start("xprop", {"-id", QString::fromStdString(window), QString::fromLatin1(name)});
        xprop.waitForFinished(30'000);
        return xprop.readAllStandardOutput().toStdString();
    }

    // Iconified, as the window manager and the X server have it.
    static bool minimised(const std::string& window) {
        return property(window, "_NET_WM_STATE").find("_NET_WM_STATE_HIDDEN") != std::string::npos ||
               property(window, "WM_STATE").find("Iconic") != std::string::npos;
    }

    // Back before the person: not iconified, and the window that has the keyboard.
    static bool presented(const std::string& window) {
        return !minimised(window) && xdotool({"getactivewindow"}) == window + "\n";
    }

    void minimise(const std::string& window) {
        xdotool({"windowminimize", QString::fromStdString(window)});
        ASSERT_TRUE(waitUntil([&] { return minimised(window); })) << property(window, "_NET_WM_STATE");
    }

    // An item of the status menu, opened with a right click on the tray icon and clicked where a screen reader says
    // it is, as a person with a mouse picks it; `item` is the name the reader reads, the keys after a tab included.
    void pickFromStatusMenu(const std::string& icon, const QString& item) {
        const auto place = geometry(icon);
        // The menu is a window of the application's name beside the icon.
        auto menuShows = [&] { return waitForOurWindows("Pallimor", 0).size() == 2; };
        xdotool({"mousemove", "--sync", QString::number(place.x + place.width / 2),
                 QString::number(place.y + place.height / 2), "click", "3"});
        ASSERT_TRUE(waitUntil(menuShows)) << "the status menu did not open";
        const auto run = readScreen(environment(), {item});
        ASSERT_TRUE(run.completed) << run.output;
        const auto row = run.places.at(item.toStdString());
        xdotool({"mousemove", "--sync", QString::number(row.x + row.width / 2), QString::number(row.y + row.height / 2),
                 "click", "1"});
        ASSERT_TRUE(waitUntil([&] { return !menuShows(); })) << "the menu closed";
    }

    QProcess windowManager;

    // A project of the store, made before the application starts, with the fixture's movie as its take.
    void addProject(const std::string& title) const {
        fs::create_directories(temp / "media");
        const fs::path movie = temp / "media" / (title + ".mp4");
        fs::copy_file(TestSupport::editorFixture().screenVideo, movie, fs::copy_options::overwrite_existing);
        Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
        store.create({movie.string(), std::nullopt, std::nullopt, std::nullopt, title}, Platform::newUuidString(),
                     title, "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z", std::nullopt);
    }
};

} // namespace

// Minimised, the library, Settings, the About box and a project's editor each come back (un-minimised, raised, with
// the keyboard) when the person asks for them again: the status menu's Library…, Settings… and About Pallimor, a
// second start of `pallimor`, and the project opened again from the library.
TEST_F(PresentWindowEnv, AMinimisedWindowComesBackWhenAskedForAgain) {
    accessible = true;
    addProject("Harbour walk");
    startTray();
    startApplication();
    const auto icons = waitForOurWindows("Pallimor");
    ASSERT_EQ(icons.size(), 1u) << "the tray icon";
    const auto libraries = waitForOurWindows("Pallimor Library");
    ASSERT_EQ(libraries.size(), 1u);
    const std::string library = libraries[0];

    minimise(library);
    EXPECT_EQ(pallimor({}).status, 0) << "a second start hands over";
    EXPECT_TRUE(waitUntil([&] { return presented(library); })) << "a second start";

    minimise(library);
    pickFromStatusMenu(icons[0], QStringLiteral("Library\u2026\tCtrl+L"));
    EXPECT_TRUE(waitUntil([&] { return presented(library); })) << "the status menu's Library\u2026";

    // Each window the status menu opens, first shown, then asked for again once minimised; one window each time.
    const struct {
        QString item;
        std::string title;
    } fromTheStatusMenu[] = {{QStringLiteral("Settings\u2026\tCtrl+,"), "Pallimor Settings"},
                             {QStringLiteral("About Pallimor"), "About Pallimor"}};
    for (const auto& each : fromTheStatusMenu) {
        SCOPED_TRACE(each.title);
        pickFromStatusMenu(icons[0], each.item);
        const auto shown = waitForOurWindows(each.title);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(waitUntil([&] { return presented(shown[0]); })) << "first shown";
        minimise(shown[0]);
        pickFromStatusMenu(icons[0], each.item);
        EXPECT_TRUE(waitUntil([&] { return presented(shown[0]); })) << "asked for again";
        EXPECT_EQ(waitForOurWindows(each.title, 0).size(), 1u) << "one window";
    }

    auto opened = readScreen(environment(), {"!Pallimor Library > Harbour walk"});
    ASSERT_TRUE(opened.completed) << opened.output;
    const auto editors = waitForOurWindows("Pallimor \u2014 Harbour walk", 60'000);
    ASSERT_EQ(editors.size(), 1u) << application.readAllStandardError().toStdString();
    EXPECT_TRUE(waitUntil([&] { return presented(editors[0]); })) << "the editor, first opened";
    minimise(editors[0]);
    // The library takes a second press of the same project within 0.6 s for a double click's second half; a person
    // who minimised the editor in between is slower than that, the test is not.
    QThread::msleep(700);
    opened = readScreen(environment(), {"!Pallimor Library > Harbour walk"});
    ASSERT_TRUE(opened.completed) << opened.output;
    EXPECT_TRUE(waitUntil([&] { return presented(editors[0]); })) << "the project opened again";
    EXPECT_EQ(waitForOurWindows("Pallimor \u2014 Harbour walk", 0).size(), 1u) << "one editor per project";
}
