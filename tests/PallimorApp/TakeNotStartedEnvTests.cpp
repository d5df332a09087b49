// The first-run window steps aside for a take however it was asked for; when the take does not start after all (the
// area overlay or the countdown left with Escape, a capture that cannot begin), the window comes back before the
// person, with the keyboard, and the first run is still to be done.

#include "app/Common/Preferences.h"
#include "app/Onboarding/OnboardingWindowController.h"
#include "tests/PallimorApp/ApplicationEnvFixture.h"
#include "tests/PallimorApp/ScreenReaderRun.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ApplicationEnvSupport::ApplicationEnv;
using ApplicationEnvSupport::readScreen;
using ApplicationEnvSupport::waitUntil;

const std::string firstRunTitle = App::OnboardingWindowController::windowTitle;

} // namespace

TEST_F(ApplicationEnv, TheFirstRunWindowComesBackWhenItsTakeDoesNotStart) {
    accessible = true;
    startWindowManager();
    startTray();
    auto activeWindow = [] { return xdotool({"getactivewindow"}); };
    // The window of ours called `title` once it has the keyboard; empty when it does not come to have it.
    auto focusedWindow = [&](const std::string& title) {
        std::string focused;
        waitUntil([&] {
            for (const std::string& window : waitForOurWindows(title, 0))
                if (activeWindow() == window + "\n") focused = window;
            return !focused.empty();
        });
        return focused;
    };
    struct Case {
        const char* what;
        std::function<void()> settle;   // before the application starts: its settings, its folders
        std::function<void()> askForIt; // with the first-run window showing: asks for the take
        std::function<void()> leave;    // once the window stepped aside: what ends the start without a take
    };
    const Case cases[] = {
        {"the area overlay left with Escape", [] {},
         [&] {
             // The popover's source choice, then its record button, which reads so once the choice is made.
             ASSERT_EQ(openPopoverFromTrayIcon().size(), 1u);
             const auto run =
                 readScreen(environment(), {"!Pallimor Recorder > Area", "!Pallimor Recorder > Select Area\u2026"});
             ASSERT_TRUE(run.completed) << run.output;
         },
         [&] {
             ASSERT_FALSE(focusedWindow("Select an area").empty()) << "the area overlay has the keyboard";
             xdotool({"key", "Escape"});
         }},
        {"the countdown left with Escape", [&] { applicationDefaults()->setValue(App::Preferences::countdownKey, 3); },
         [&] {
             xdotool({"key", "ctrl+shift+r"});
         },
         [&] {
             // The count covers the screen, hearing Escape from the moment it shows.
             auto counting = [&] {
                 std::istringstream windows(
                     xdotool({"search", "--onlyvisible", "--pid", QString::number(application.processId())}));
                 for (std::string window; std::getline(windows, window);)
                     if (!window.empty() && geometry(window).width == 1920 && geometry(window).height == 1080)
                         return true;
                 return false;
             };
             ASSERT_TRUE(waitUntil(counting, 20'000)) << "the countdown shows";
             xdotool({"key", "Escape"});
         }},
        {"a capture that cannot begin, its alert answered",
         [&] {
             // The recordings folder cannot be made: a file stands where its parent would be.
             std::ofstream(temp / "home" / "blocked") << "not a folder";
             applicationDefaults()->setValue(App::Preferences::saveLocationKey,
                                             QString::fromStdString((temp / "home" / "blocked" / "Pallimor").string()));
         },
         [&] {
             xdotool({"key", "ctrl+shift+r"});
         },
         [&] {
             ASSERT_FALSE(focusedWindow("Couldn't start recording").empty()) << "the alert says why";
             xdotool({"key", "Return"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFirstRunCompleted(false);
        auto defaults = applicationDefaults();
        defaults->remove(App::Preferences::countdownKey);
        defaults->remove(App::Preferences::saveLocationKey);
        defaults.reset();
        c.settle();
        applicationDefaults()->sync();
        startApplication();
        ASSERT_FALSE(focusedWindow(firstRunTitle).empty())
            << "the first-run window shows: " << application.readAllStandardError().toStdString();
        c.askForIt();
        ASSERT_TRUE(waitForOurWindowCount(firstRunTitle, 0).empty()) << "the first-run window stepped aside";
        c.leave();

        const std::string back = focusedWindow(firstRunTitle);
        EXPECT_FALSE(back.empty()) << "the first-run window came back with the keyboard: "
                                   << application.readAllStandardError().toStdString();
        EXPECT_FALSE(takeMarker(temp / "home" / "Videos" / "Pallimor")) << "no take started";
        EXPECT_FALSE(applicationDefaults()->value(App::OnboardingWindowController::completedKey).toBool())
            << "the first run is still to be done";
        stop(application);
    }
}
