#include "Platform/media/GifWriter.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/SyntheticMedia.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The loop count of the NETSCAPE2.0 block (-1 without one) and the delay of every graphic control extension.
struct GifTiming {
    int loops = -1;
    std::vector<int> delays;
};

GifTiming timingOf(const std::string& gif) {
    GifTiming timing;
    size_t netscape = gif.find("NETSCAPE2.0");
    if (netscape != std::string::npos) timing.loops = uint8_t(gif[netscape + 13]) | (uint8_t(gif[netscape + 14]) << 8);
    for (size_t at = gif.find("\x21\xf9\x04"); at != std::string::npos; at = gif.find("\x21\xf9\x04", at + 1))
        timing.delays.push_back(uint8_t(gif[at + 4]) | (uint8_t(gif[at + 5]) << 8));
    return timing;
}

void write(const std::filesystem::path& path, bool loops, const std::vector<int>& delays) {
    Platform::GifWriter writer(64, 48);
    for (size_t i = 0; i < delays.size(); ++i) writer.addPaletteFrame(TestSupport::noiseFrame(64, 48, unsigned(i)));
    writer.open(path, loops);
    for (size_t i = 0; i < delays.size(); ++i) writer.append(TestSupport::noiseFrame(64, 48, unsigned(i)), delays[i]);
    writer.finish();
}

} // namespace

TEST(GifWriter, LoopCountAndPerFrameDelaysReadBack) {
    TestSupport::TempDir folder;
    write(folder / "loops.gif", true, {7, 7, 6, 7});
    GifTiming looping = timingOf(bytesOf(folder / "loops.gif"));
    EXPECT_EQ(looping.loops, 0);
    EXPECT_EQ(looping.delays, (std::vector<int>{7, 7, 6, 7}));

    write(folder / "once.gif", false, {5, 10});
    GifTiming once = timingOf(bytesOf(folder / "once.gif"));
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
