#include "Platform/files/FileWriting.h"
#include "app/Modes/EditorFixtureCLI.h"
#include "app/Modes/EditorFixtureMovies.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TempDir.h"

#include <QFontInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace Movies = App::EditorFixtureMovies;
using FixtureError = App::EditorFixtureCLI::FixtureError;

namespace {

// A frame drawn as the writer draws it, read with the y-up coordinates of the drawing.
struct DrawnFrame {
    QImage image;

    QRgb at(int x, int yFromBottom) const { return image.pixel(x, image.height() - 1 - yFromBottom); }
};

DrawnFrame screenFrame(int frame) {
    QImage image(Movies::screenWidth, Movies::screenHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Movies::drawScreenFrame(painter, frame / 30.0, frame);
    return {image};
}

DrawnFrame facecamFrame(int frame) {
    QImage image(Movies::facecamSize, Movies::facecamSize, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Movies::drawFacecamFrame(painter, frame / 30.0);
    return {image};
}

const QRgb card = QColor::fromRgbF(0.898f, 0.353f, 0.235f).rgb();
const QRgb disc = QColor::fromRgbF(0.78f, 0.55f, 0.42f).rgb();

TEST(EditorFixtureMovies, FrameLabelsCountFramesAndTime) {
    const std::pair<int, const char*> cases[] = {{0, "f000  00:00.000"},
                                                 {1, "f001  00:00.033"},
                                                 {7, "f007  00:00.233"},
                                                 {30, "f030  00:01.000"},
                                                 {179, "f179  00:05.967"}};
    for (const auto& [frame, label] : cases) EXPECT_EQ(Movies::frameLabel(frame), label) << frame;
}

TEST(EditorFixtureMovies, LabelIsSetInDejaVuSansMono) {
    QFontInfo info(Movies::labelFont());
    EXPECT_EQ(info.family(), "DejaVu Sans Mono");
    EXPECT_TRUE(info.fixedPitch());
    EXPECT_EQ(info.pixelSize(), 22);
}

TEST(EditorFixtureMovies, CardCrossesTheWindowAndDiscCirclesTheFrame) {
    // Lower-left corners (130, 110) at frame 0 and (415, 110) at t = 3: just inside is card, just outside is not.
    for (auto [frame, left] : {std::pair{0, 130}, std::pair{90, 415}}) {
        DrawnFrame drawn = screenFrame(frame);
        EXPECT_EQ(drawn.at(left + 10, 110 + 10), card) << frame;
        EXPECT_EQ(drawn.at(left + 120, 110 + 74), card) << frame;
        EXPECT_NE(drawn.at(left - 2, 110 + 40), card) << frame;
        EXPECT_NE(drawn.at(left + 40, 110 - 2), card) << frame;
    }
    // Centres (120, 150) at frame 0 and (160, 120) at t = 1.5; the radius is 46.
    for (auto [frame, x, y] : {std::tuple{0, 120, 150}, std::tuple{45, 160, 120}}) {
        DrawnFrame drawn = facecamFrame(frame);
        EXPECT_EQ(drawn.at(x, y), disc) << frame;
        EXPECT_EQ(drawn.at(x + 44, y), disc) << frame;
        EXPECT_NE(drawn.at(x + 48, y), disc) << frame;
        EXPECT_NE(drawn.at(x, y - 48), disc) << frame;
    }
}

TEST(EditorFixtureMovies, ToneChangesLoudnessEverySecond) {
    EXPECT_EQ(Movies::audioSample(0), 0);
    int loudestOfSecond2 = 0, loudestOfSecond3 = 0;
    for (int64_t i = 0; i < 48000; ++i) {
        loudestOfSecond2 = std::max(loudestOfSecond2, std::abs(int(Movies::audioSample(2 * 48000 + i))));
        loudestOfSecond3 = std::max(loudestOfSecond3, std::abs(int(Movies::audioSample(3 * 48000 + i))));
    }
    EXPECT_LE(loudestOfSecond2, 4480);
    EXPECT_GT(loudestOfSecond2, 4400);
    EXPECT_LE(loudestOfSecond3, 28800);
    EXPECT_GT(loudestOfSecond3, 28600);
}

TEST(EditorFixtureMovies, SoundRunsOneFrameAheadInBuffersOfAboutOneFrame) {
    std::vector<int64_t> buffers;
    std::vector<int> shortAfter;
    int64_t written = 0;
    for (int frame = 0; frame < Movies::frameCount; ++frame) {
        int64_t target = Movies::audioTarget(frame);
        for (; written < target; written += std::min<int64_t>(target - written, Movies::largestSampleBuffer))
            buffers.push_back(std::min<int64_t>(target - written, Movies::largestSampleBuffer));
        if (buffers.back() == 1599) shortAfter.push_back(frame);
    }
    EXPECT_EQ(written, Movies::totalSamples);
    EXPECT_EQ(buffers.size(), 180u);
    EXPECT_EQ(std::count(buffers.begin(), buffers.end(), 1600), 164);
    EXPECT_EQ(std::count(buffers.begin(), buffers.end(), 1601), 8);
    EXPECT_EQ(shortAfter, (std::vector<int>{68, 72, 122, 130, 137, 145, 152, 160}));
}

TEST(EditorFixtureMovies, MovieReplacesWhateverHadItsName) {
    TestSupport::TempDir folder;
    std::filesystem::path movie = folder / "face.mov";
    std::ofstream(movie) << "not a movie";
    Movies::writeFacecamVideo(movie);
    TestSupport::ProbeResult probed = TestSupport::probe(movie);
    ASSERT_TRUE(probed.opened) << probed.errors;
    ASSERT_EQ(probed.streams.size(), 1u);
    EXPECT_EQ(probed.streams[0]["width"], 240);
    EXPECT_EQ(probed.streams[0]["color_primaries"], "bt709");
}

TEST(EditorFixtureMovies, MovieInAMissingFolderFailsWithTheFileError) {
    TestSupport::TempDir folder;
    EXPECT_THROW(Movies::writeFacecamVideo(folder / "absent" / "face.mov"), Platform::FileError);
}

TEST(EditorFixtureMovies, ErrorsPrintAsTheirCase) {
    using Kind = FixtureError::Kind;
    EXPECT_STREQ(FixtureError(Kind::writerFailed).what(), "writerFailed(nil)");
    EXPECT_STREQ(FixtureError(Kind::writerFailed, "disk full").what(), "writerFailed(disk full)");
    EXPECT_STREQ(FixtureError(Kind::writerRejectedInput).what(), "writerRejectedInput");
    EXPECT_STREQ(FixtureError(Kind::analysisFailed).what(), "analysisFailed");
}

} // namespace
