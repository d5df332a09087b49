#include "Editor/Audio/TimelineAudioWaveformLoader.h"
#include "Platform/foundation/Async.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <stop_token>

using namespace Editor;
using namespace Editor::TimelineAudioWaveformLoader;

namespace {

// Ten seconds of silence with a full-scale square burst from 2.0 s to 2.1 s on the first track and a half-scale
// one from 7.0 s to 7.1 s on the second, stored losslessly so the peaks are exact.
class TimelineAudioWaveformTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TestSupport::TempDir;
        ASSERT_EQ(
            TestSupport::runFfmpeg({"-f", "lavfi", "-i", "aevalsrc=exprs='if(gte(t,2)*lt(t,2.1),1,0)':s=48000:d=10",
                                    "-f", "lavfi", "-i", "aevalsrc=exprs='if(gte(t,7)*lt(t,7.1),-0.5,0)':s=48000:d=10",
                                    "-map", "0", "-map", "1", "-c:a", "pcm_f32le", TestSupport::arg(movie())}),
            "");
    }
    static void TearDownTestSuite() { delete folder; }
    static std::filesystem::path movie() { return *folder / "bursts.mov"; }

    static TestSupport::TempDir* folder;
};

TestSupport::TempDir* TimelineAudioWaveformTest::folder = nullptr;

std::vector<int> loudBars(const TimelineAudioWaveform& waveform) {
    std::vector<int> bars;
    for (size_t i = 0; i < waveform.samples.size(); ++i)
        if (waveform.samples[i] > 0.01) bars.push_back(static_cast<int>(i));
    return bars;
}

} // namespace

TEST_F(TimelineAudioWaveformTest, EachBarKeepsThePeakOfTheChosenTracks) {
    TimelineAudioWaveform both = readWaveform(movie(), 100, std::nullopt, 10.0);
    ASSERT_EQ(both.samples.size(), 100u);
    EXPECT_EQ(loudBars(both), (std::vector<int>{20, 70}));
    EXPECT_NEAR(both.samples[20], 1.0, 1e-6);
    EXPECT_NEAR(both.samples[70], 0.5, 1e-6);

    EXPECT_EQ(loudBars(readWaveform(movie(), 100, std::vector<int>{1}, 10.0)), (std::vector<int>{70}));
    EXPECT_EQ(readWaveform(movie(), 100, std::vector<int>{1, 0}, 10.0), both);
    // The file's own duration when none is given; a shorter stated span pushes later sound into the last bar.
    EXPECT_EQ(readWaveform(movie(), 100, std::nullopt, std::nullopt), both);
    EXPECT_EQ(loudBars(readWaveform(movie(), 10, std::nullopt, 5.0)), (std::vector<int>{4, 9}));
}

TEST_F(TimelineAudioWaveformTest, NeverFails) {
    EXPECT_EQ(readWaveform(movie(), 0, std::nullopt, 10.0), TimelineAudioWaveform::none());
    EXPECT_EQ(readWaveform(movie(), 100, std::vector<int>{5, -1}, 10.0), TimelineAudioWaveform::none());
    // A file that cannot be read gives nothing too, but not as a whole reading: no silence to keep as its sound.
    EXPECT_EQ(readWaveform(*folder / "missing.mov", 100, std::nullopt, 10.0), TimelineAudioWaveform::unread());
    std::stop_source closed;
    closed.request_stop();
    EXPECT_EQ(readWaveform(movie(), 100, std::nullopt, 10.0, closed.get_token()), TimelineAudioWaveform::none());

    TimelineWaveformAccumulator accumulator(4);
    const float loud[] = {3.0f, -3.0f};
    accumulator.addInterleavedSamples(loud, 2, 2, 0, 8);
    EXPECT_EQ(accumulator.samples(), (std::vector<double>{1, 0, 0, 0}));
    EXPECT_EQ(TimelineAudioWaveform::available({-1, 0.5, 2}).samples, (std::vector<double>{0, 0.5, 1}));
}
