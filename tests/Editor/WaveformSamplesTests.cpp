#include "Editor/Audio/WaveformSamples.h"
#include "Editor/Coordinator/EditorCoordinator.h"
#include "tests/support/BlockOn.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace Editor;

TEST(WaveformSamples, LevelsBecomeBarHeights) {
    std::vector<double> heights = WaveformSamples::heights({1, 0.5, 0.1, 0.001, 0, -1, NAN});
    std::vector<double> expected{1, 0.9995, 0.682, 0, 0, 0, 0};
    ASSERT_EQ(heights.size(), expected.size());
    for (std::size_t i = 0; i < heights.size(); ++i) EXPECT_NEAR(heights[i], expected[i], 0.0005) << i;
    EXPECT_TRUE(WaveformSamples::heights({}).empty());
}

// An hour of sound is read on a background thread while the main loop goes on turning, into at most 360,000 bars.
TEST(WaveformSamples, AnHourIsReadOffTheMainThreadIntoBoundedBuckets) {
    TestSupport::TempDir folder;
    auto file = folder / "hour.mov";
    // A picture a second and sound at 8 kHz: a long recording that is cheap to make.
    ASSERT_EQ(TestSupport::runFfmpeg({"-f", "lavfi", "-i", "color=gray:size=32x32:rate=1", "-f", "lavfi", "-i",
                                      "sine=frequency=220:sample_rate=8000", "-t", "3700", "-c:v", "libx264", "-preset",
                                      "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", TestSupport::arg(file)}),
              "");
    EditorCoordinator coordinator;
    EXPECT_TRUE(TestSupport::blockOn(coordinator.preview().loadWaveformSamples()).empty()); // nothing loaded
    TestSupport::blockOn(coordinator.load(file));

    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
    ticker.start(0);
    std::vector<double> heights = TestSupport::blockOn(coordinator.preview().loadWaveformSamples());
    ticker.stop();
    EXPECT_EQ(heights.size(), 360000u);
    EXPECT_GT(heights[180000], 0.5);
    // Read on the main thread, the load would have ended before the loop could turn even once.
    EXPECT_GT(turns, 10);

    EXPECT_TRUE(TestSupport::blockOn(coordinator.preview().loadWaveformSamples(0)).empty());
}
