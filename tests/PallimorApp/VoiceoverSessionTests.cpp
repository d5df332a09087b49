#include "app/Editor/Sound/VoiceoverLevel.h"
#include "app/Editor/Sound/VoiceoverPanelView.h"
#include "app/Editor/Sound/VoiceoverTexts.h"

#include <gtest/gtest.h>

#include <cmath>

using App::VoiceoverLevel;
using App::VoiceoverPanelView;
namespace VoiceoverTexts = App::VoiceoverTexts;
using Reason = CaptureEngine::VoiceoverStopReason;

namespace {

CaptureEngine::VoiceoverTakeResult take(Reason reason, float peakDB) { return {"/t/take.m4a", 2.0, peakDB, reason}; }

TEST(VoiceoverSession, ExplainsHowATakeEnded) {
    const std::string kept = " The take was kept.";
    const std::string silent = "No sound was heard. Check the microphone and the input volume.";
    struct Case {
        std::optional<CaptureEngine::VoiceoverTakeResult> result;
        bool saved;
        std::optional<std::string> warning;
    };
    const Case cases[] = {
        {std::nullopt, true, std::nullopt},
        {take(Reason::stopped(), -12), true, std::nullopt},
        {take(Reason::stopped(), -50), true, silent},
        {take(Reason::stopped(), -INFINITY), false, std::nullopt},
        {take(Reason::inputLost("“USB Mic” was disconnected."), -10), true,
         "Recording stopped: “USB Mic” was disconnected." + kept},
        {take(Reason::writerFailed("disk I/O"), -10), false,
         std::string("Recording stopped because the file couldn't be written (disk I/O).")},
        {take(Reason::diskFull(), -60), true,
         "Recording stopped because the disk is almost full." + kept + " Free some space before the next take.\n" +
             silent},
    };
    for (const auto& c : cases) EXPECT_EQ(VoiceoverTexts::explain(c.result, c.saved), c.warning);
}

TEST(VoiceoverSession, EchoNoteMeterAndClock) {
    EXPECT_EQ(VoiceoverTexts::echoNote(false, false, "Desk Mic", "Studio Mic"), std::nullopt);
    EXPECT_EQ(VoiceoverTexts::echoNote(true, true, "Desk Mic", "Studio Mic"), std::nullopt);
    EXPECT_EQ(VoiceoverTexts::echoNote(true, false, "Desk Mic", "Studio Mic"),
              "Echo reduction works only with this computer's default microphone (Studio Mic), so “Desk Mic” records "
              "without it. Use headphones, or choose “Studio Mic”.");
    EXPECT_EQ(VoiceoverTexts::echoNote(true, false, "Desk Mic", std::nullopt),
              "Echo reduction works only with this computer's default microphone, so “Desk Mic” records without it. "
              "Use headphones, or choose the default microphone.");

    EXPECT_DOUBLE_EQ(VoiceoverLevel::meterValue(1.0f), 1.0);
    EXPECT_NEAR(VoiceoverLevel::meterValue(0.1f), 25.0 / 35, 1e-6);
    EXPECT_EQ(VoiceoverLevel::meterValue(0.005f), 0);
    EXPECT_EQ(VoiceoverLevel::meterValue(0), 0);
    EXPECT_EQ(VoiceoverLevel::meterValue(NAN), 0);
    EXPECT_EQ(VoiceoverLevel::nextLevel(0.2, 0.9), 0.9) << "rises at once";
    EXPECT_NEAR(VoiceoverLevel::nextLevel(1.0, 0.0), 0.82, 1e-12) << "falls by the blend";

    struct Clock {
        double seconds;
        const char* text;
    };
    for (const auto& c : {Clock{0, "0:00.0"}, Clock{61.25, "1:01.2"}, Clock{3600, "60:00.0"}, Clock{59.96, "0:59.9"},
                          Clock{3599.99, "59:59.9"}, Clock{-1, "0:00.0"}, Clock{NAN, "0:00.0"}})
        EXPECT_EQ(VoiceoverPanelView::clock(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(VoiceoverPanelView::volumeLabel(49.5), 50);
    EXPECT_EQ(VoiceoverPanelView::volumeLabel(100), 100);
    EXPECT_EQ(VoiceoverPanelView::volumeLabel(0), 0);
}

} // namespace
