#include "Platform/media/gif/GifWriter.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/GifTiming.h"
#include "tests/support/SyntheticMedia.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

void write(const std::filesystem::path& path, bool loops, const std::vector<int>& delays) {
    Platform::GifPalette::Builder builder(64, 48);
    for (size_t i = 0; i < delays.size(); ++i) builder.add(TestSupport::noiseFrame(64, 48, unsigned(i)));
    Platform::GifPalette palette = builder.finish();
    Platform::GifPalette::Mapper mapper(palette);
    Platform::GifWriter writer(path, 64, 48, loops);
    for (size_t i = 0; i < delays.size(); ++i)
        writer.append(mapper.map(TestSupport::noiseFrame(64, 48, unsigned(i))), delays[i]);
    writer.finish();
}

} // namespace

TEST(GifWriter, LoopCountAndPerFrameDelaysReadBack) {
    TestSupport::TempDir folder;
    write(folder / "loops.gif", true, {7, 7, 6, 7});
    TestSupport::GifTiming looping = TestSupport::gifTiming(folder / "loops.gif");
    EXPECT_EQ(looping.loops, 0);
    EXPECT_EQ(looping.delays, (std::vector<int>{7, 7, 6, 7}));

    write(folder / "once.gif", false, {5, 10});
    TestSupport::GifTiming once = TestSupport::gifTiming(folder / "once.gif");
    EXPECT_EQ(once.loops, -1);
    EXPECT_EQ(once.delays, (std::vector<int>{5, 10}));

    std::string frames;
    EXPECT_EQ(TestSupport::runTool("ffprobe",
                                   {"-v", "error", "-count_frames", "-show_entries", "stream=nb_read_frames", "-of",
                                    "csv=p=0", TestSupport::arg(folder / "loops.gif")},
                                   &frames),
              "");
    EXPECT_EQ(frames, "4\n");
}

// Gathering the palette keeps colours, not frames: each frame is let go once added, so a long clip's palette costs
// no more memory than a short one's, and the frame's memory can be used again for the next.
TEST(GifPalette, TheBuilderLetsEachFrameGoOnceAdded) {
    Platform::GifPalette::Builder builder(64, 48);
    for (unsigned i = 0; i < 3; ++i) {
        Platform::PixelBuffer frame = TestSupport::noiseFrame(64, 48, i);
        builder.add(frame);
        EXPECT_EQ(frame.bytes.use_count(), 1) << "frame " << i << " is still held";
    }
    Platform::GifPalette palette = builder.finish();
    EXPECT_EQ(palette.width(), 64);
}
