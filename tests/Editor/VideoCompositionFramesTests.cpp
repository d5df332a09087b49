#include "CompositorTestSupport.h"
#include "Editor/Compositor/VideoCompositorError.h"
#include "Editor/Media/VideoCompositionFrames.h"
#include "Platform/media/composition/Asset.h"

#include "tests/support/IndexedMovie.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace Editor;
using Platform::MediaTime;

TEST(VideoCompositionFrames, ComposesTheSourceFrameOfEachTimeAndRefusesUncoveredTimes) {
    TestSupport::TempDir dir;
    auto path = dir.path() / "indexed.mp4";
    TestSupport::writeIndexedMovie(path, {});
    auto asset = Platform::Asset::open(path);

    Platform::Composition composition;
    auto& track = composition.addMutableTrack(Platform::AssetTrack::Kind::video, 1);
    track.insertTimeRange({MediaTime::zero(), MediaTime(3, 1)}, asset,
                          asset->firstTrack(Platform::AssetTrack::Kind::video)->trackID, MediaTime::zero());

    auto fields = CompositorTest::fields(VideoBackgroundStyling::none(), {320, 180}, {320, 180});
    fields.timeRange = {MediaTime::zero(), MediaTime(2, 1)};
    VideoComposition look;
    look.renderSize = {320, 180};
    look.instructions.push_back(std::make_shared<VideoBackgroundCompositionInstruction>(fields));

    VideoCompositionFrames frames(std::move(composition), look);
    for (int index : {0, 17, 45, 59}) {
        QImage frame = frames.frameAt(MediaTime(index, 30));
        EXPECT_EQ(frame.size(), QSize(320, 180));
        EXPECT_EQ(TestSupport::frameIndex(frame), index);
    }
    // Backwards too: a scrub goes both ways.
    EXPECT_EQ(TestSupport::frameIndex(frames.frameAt(MediaTime(5, 30))), 5);
    try {
        frames.frameAt(MediaTime(5, 2));
        FAIL() << "a time past every instruction has no frame";
    } catch (const VideoCompositorError& error) {
        EXPECT_EQ(error.kind(), VideoCompositorError::Kind::missingInstruction);
    }
}
