// The editor fixture's recording, cut and sped up, played by the player on the test environment's sound server.

#include "Editor/Media/VideoExportRendererEditedAsset.h"
#include "Platform/media/player/Player.h"

#include "tests/Editor/TimelineTestSupport.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/OutputMonitor.h"
#include "tests/support/WatchedPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Platform;

using TimelineTest::clip;

TEST(PreviewPlaybackEnv, ACutAndSpedUpProjectPlaysToItsEndInItsOutputDurationOfSound) {
    const auto& fixture = TestSupport::editorFixture();
    auto recording = Asset::open(fixture.screenVideo);
    // Of the six seconds: 0–2.5 s as it is, 2.5–3 s cut, 3–4 s at double speed, 4–6 s as it is: five seconds.
    Editor::TimelineEditSnapshot edits;
    edits.clipList = Editor::SharedList<Editor::TimelineClip>({clip(0, 2.5, 1), clip(3, 4, 2), clip(4, 6, 1)});
    auto edited = Editor::VideoExportRenderer::makeEditedAsset(recording, 6, edits, std::nullopt, std::nullopt);
    ASSERT_TRUE(edited.composition);
    ASSERT_DOUBLE_EQ(edited.duration, 5);
    auto item = std::make_shared<PlayerItem>(*edited.composition);
    item->duration = MediaTime::makeWithSeconds(edited.duration, 600);

    TestSupport::OutputMonitor heard;
    heard.settle();
    TestSupport::WatchedPlayer watched(item);
    watched.player.play();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return watched.ends > 0; }, 20000));
    heard.stop();

    EXPECT_EQ(watched.ends, 1);
    // The fixture's tone never falls silent, so as much sound is heard as the output lasts.
    EXPECT_NEAR(heard.loudSeconds(0.05f), 5.0, 0.05);
    ASSERT_GE(watched.observed.size(), 50u);
    EXPECT_TRUE(std::is_sorted(watched.observed.begin(), watched.observed.end()));
    EXPECT_EQ(watched.observed.back(), MediaTime(5, 1));
    ASSERT_FALSE(watched.shown.empty());
    EXPECT_TRUE(std::is_sorted(watched.shown.begin(), watched.shown.end(),
                               [](const auto& a, const auto& b) { return a.time < b.time; }));
}
