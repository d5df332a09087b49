// A take's first frame is the screen as it is once the application's windows that step aside for the take are gone:
// it becomes the project's thumbnail, the editor's picture at 0:00 and the first frame of every export.

#include "app/Onboarding/OnboardingWindowController.h"
#include "tests/PallimorApp/ApplicationEnvFixture.h"
#include "tests/PallimorApp/ScreenReaderRun.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TestWindows.h"

#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ApplicationEnvSupport::ApplicationEnv;
using ApplicationEnvSupport::Geometry;
using ApplicationEnvSupport::waitUntil;

constexpr int screenWidth = 1920, screenHeight = 1080;
constexpr uint32_t desktopColour = 0x3c8c5a;

// The pixels of `area` whose colour is not `rgb`, give or take H.264's noise in any channel.
int64_t pixelsOtherThan(const std::vector<std::uint8_t>& frame, const Geometry& area, uint32_t rgb) {
    constexpr int noise = 48;
    const int wanted[] = {int(rgb >> 16) & 0xff, int(rgb >> 8) & 0xff, int(rgb) & 0xff};
    int64_t other = 0;
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, screenHeight); ++y)
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.width, screenWidth); ++x) {
            const std::size_t at = (std::size_t(y) * screenWidth + x) * 3;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(frame[at + c]) - wanted[c]) > noise) {
                    ++other;
                    break;
                }
        }
    return other;
}

std::set<fs::path> moviesIn(const fs::path& folder) {
    std::set<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".mp4") found.insert(entry.path());
    return found;
}

} // namespace

// A take asked for while a window of the application shows, which goes as the take starts: the record shortcut with
// the first-run window or the popover open (which hears the shortcut itself, holding the keyboard), or the status
// menu's first item chosen with the keyboard. The take's first frame shows the desktop where that window was.
TEST_F(ApplicationEnv, TheWindowsThatStepAsideForATakeAreNotInItsFirstFrame) {
    struct Case {
        const char* what;
        bool firstRun;
        std::function<std::vector<std::string>()> show; // the window, once it shows
        QStringList keys;                               // what asks for the take
    };
    const Case cases[] = {
        {"the first-run window",
         true,
         [&] { return waitForOurWindows(App::OnboardingWindowController::windowTitle); },
         {"ctrl+shift+r"}},
        {"the popover", false, [&] { return openPopoverFromTrayIcon(); }, {"ctrl+shift+r"}},
        {"the status menu", false, [&] { return openStatusMenuFromTrayIcon(); }, {"Down", "Return"}},
    };
    // A desktop of one colour under everything the application shows.
    TestSupport::TestWindows desktop(display.name());
    desktop.create(0, 0, screenWidth, screenHeight, desktopColour);
    startTray();
    const fs::path folder = temp / "home" / "Videos" / "Pallimor";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFirstRunCompleted(!c.firstRun);
        startApplication();
        const std::vector<std::string> shown = c.show();
        ASSERT_EQ(shown.size(), 1u) << application.readAllStandardError().toStdString();
        const Geometry window = geometry(shown[0]);
        QThread::msleep(800); // drawn, and holding the keyboard
        const std::set<fs::path> before = moviesIn(folder);
        xdotool(QStringList{"key"} + c.keys);
        ASSERT_TRUE(waitUntil([&] { return takeMarker(folder).has_value(); }))
            << "the keys started a take: " << application.readAllStandardError().toStdString();
        QThread::msleep(2500); // the first fragment reaches the disk
        stop(application);     // which finishes the take as Stop does

        std::set<fs::path> made;
        for (const fs::path& movie : moviesIn(folder))
            if (!before.contains(movie)) made.insert(movie);
        ASSERT_EQ(made.size(), 1u);
        const std::vector<std::uint8_t> frame = TestSupport::firstFrameRGB(*made.begin());
        ASSERT_EQ(frame.size(), std::size_t(screenWidth) * screenHeight * 3) << *made.begin();
        const int64_t shows = pixelsOtherThan(frame, window, desktopColour);
        EXPECT_LT(shows, int64_t(window.width) * window.height / 100)
            << "of the " << window.width << " x " << window.height << " pixels where the window was, " << shows
            << " are not the desktop's in the take's first frame";
    }
}
