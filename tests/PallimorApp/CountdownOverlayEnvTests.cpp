#include "app/Overlays/CountdownOverlayController.h"

#include "Platform/x11/X11GlobalShortcut.h"
#include "tests/support/PumpUntil.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

using App::CountdownOverlayController;
using Grab = Platform::X11GlobalShortcut;

Platform::DisplayLayout countdownScreen() {
    Platform::DisplayLayout layout;
    layout.displays.push_back({21, "main", {0, 0, 640, 480}, {0, 0, 640, 480}, 1, true});
    return layout;
}

// Whether another client could take Esc now: it can exactly when nobody holds it.
bool escapeIsFree() { return Grab(QKeyCombination(Qt::Key_Escape)).registration() == Grab::Registration::registered; }

// The overlay never has the focus, so Esc reaches it through a grab held for the count: a real press on the
// keyboard abandons the start, and the key goes back to the desktop once the count is over, however it ended.
TEST(CountdownOverlayEnv, EscOnTheKeyboardAbandonsTheCountAndTheKeyGoesBack) {
    ASSERT_TRUE(escapeIsFree()) << "another client holds Esc";
    int completes = 0;
    int cancels = 0;
    {
        CountdownOverlayController countdown(
            21, [&] { ++completes; }, [&] { ++cancels; }, 60);
        countdown.present(countdownScreen());
        EXPECT_FALSE(escapeIsFree()) << "the count holds Esc";
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}), 0);
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return cancels == 1; }, 20'000));
        EXPECT_EQ(countdown.window(), nullptr);
        EXPECT_TRUE(escapeIsFree()) << "cancelled: the key is back";
    }
    {
        CountdownOverlayController countdown(
            21, [&] { ++completes; }, [&] { ++cancels; }, 1);
        countdown.present(countdownScreen());
        EXPECT_FALSE(escapeIsFree());
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return completes == 1; }, 20'000));
        EXPECT_TRUE(escapeIsFree()) << "completed: the key is back";
    }
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(completes, 1);
}

} // namespace
