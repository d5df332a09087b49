#include "Platform/media/composition/Asset.h"
#include "Platform/media/composition/AudioMix.h"
#include "Platform/media/composition/Composition.h"
#include "Platform/media/decoding/VideoTrackDecoder.h"
#include "Platform/media/encoding/MediaRemuxer.h"
#include "Platform/media/libav/MediaError.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/Fifo.h"
#include "tests/support/IndexedMovie.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/MediaTimes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Platform;
using TestSupport::arg;
namespace fs = std::filesystem;

using TestSupport::range600;
using TestSupport::t600;

TEST(MediaAsset, DescribesTracksAndIsSharedUntilTheFileChanges) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.width = 320, .height = 180, .frames = 60, .tone = true});
    auto asset = Asset::open(dir / "movie.mp4");
    ASSERT_EQ(asset->tracks().size(), 2u);
    const AssetTrack& video = *asset->firstTrack(AssetTrack::Kind::video);
    EXPECT_EQ(video.naturalSize, (Size{320, 180}));
    EXPECT_EQ(video.displaySize(), (Size{320, 180}));
    EXPECT_EQ(video.preferredTransform, AffineTransform::identity());
    EXPECT_NEAR(video.nominalFrameRate, 30, 0.01);
    EXPECT_NEAR(video.timeRange.start.seconds(), 0, 1e-9);
    EXPECT_NEAR(video.timeRange.duration.seconds(), 2.0, 0.04);
    const AssetTrack& audio = *asset->firstTrack(AssetTrack::Kind::audio);
    EXPECT_EQ(audio.channelCount, 1);
    EXPECT_EQ(audio.sampleRate, 48000);
    EXPECT_EQ(audio.indexOfKind, 0);
    EXPECT_NE(audio.trackID, video.trackID);
    EXPECT_EQ(asset->track(audio.trackID), &audio);
    EXPECT_TRUE(asset->isPlayable());

    EXPECT_EQ(Asset::open(dir / "movie.mp4"), asset);
    fs::rename(dir / "movie.mp4", dir / "old.mp4");
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.frames = 30});
    auto replaced = Asset::open(dir / "movie.mp4");
    EXPECT_NE(replaced, asset);
    EXPECT_EQ(replaced->tracks().size(), 1u);

    std::ofstream(dir / "text.mp4") << "not a movie";
    EXPECT_THROW(Asset::open(dir / "text.mp4"), MediaError);
    EXPECT_THROW(Asset::open(dir / "missing.mp4"), MediaError);
}

TEST(MediaAsset, AFifoIsRefusedWithoutWaitingForAWriter) {
    TestSupport::TempDir dir;
    TestSupport::Fifo fifo(dir / "movie.mp4");
    EXPECT_TRUE(fifo.endsWithoutAWriter([&] { EXPECT_THROW(Asset::open(fifo.path()), MediaError); }));
    EXPECT_TRUE(fifo.endsWithoutAWriter(
        [&] { EXPECT_THROW(remuxMovie(fifo.path(), dir / "copy.mp4", MediaMuxer::Container::mpeg4), MediaError); }));
}

TEST(MediaAsset, AQuarterTurnedPictureShowsUpright) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "flat.mp4", {.width = 640, .height = 360, .frames = 10});
    for (int degrees : {90, 180, 270}) {
        fs::path turned = dir / ("turned-" + std::to_string(degrees) + ".mp4");
        ASSERT_EQ(TestSupport::runFfmpeg({"-i", arg(dir / "flat.mp4"), "-c", "copy", "-metadata:s:v:0",
                                          "rotate=" + QString::number(degrees), arg(turned)}),
                  "");
        auto asset = Asset::open(turned);
        const AssetTrack& video = *asset->firstTrack(AssetTrack::Kind::video);
        EXPECT_EQ(video.naturalSize, (Size{640, 360})) << degrees;
        Size upright = degrees == 180 ? Size{640, 360} : Size{360, 640};
        EXPECT_EQ(video.displaySize(), upright) << degrees;
        // The turned picture lies in the positive quadrant, as the compositor expects.
        EXPECT_EQ(video.preferredTransform.apply(Rect{0, 0, 640, 360}), (Rect{0, 0, upright.width, upright.height}))
            << degrees;
    }
}

// A take whose screen stood still for 5 of its 8 s writes a frame a second meanwhile: its nominal rate is still the 30
// it was recorded at, while its average is far lower.
TEST(MediaAsset, AVariableRateTakeTellsItsRecordedRateFromItsAverage) {
    auto asset = Asset::open(TestSupport::stillThenMovingTake().path);
    const AssetTrack& video = *asset->firstTrack(AssetTrack::Kind::video);
    EXPECT_NEAR(video.nominalFrameRate, 30, 0.01);
    EXPECT_NEAR(video.averageFrameRate, 95 / 8.0, 0.5);
}

// A movie with its index up front, cut off part-way: the index goes on promising every sample, but only the part the
// file holds counts, and it decodes to its last frame.
TEST(MediaAsset, AMovieCutOffBehindItsIndexEndsWhereItsSamplesEnd) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "made.mp4", {.frames = 90});
    ASSERT_EQ(TestSupport::runFfmpeg(
                  {"-i", arg(dir / "made.mp4"), "-c", "copy", "-movflags", "+faststart", arg(dir / "whole.mp4")}),
              "");
    auto boxes = TestSupport::topLevelBoxes(dir / "whole.mp4");
    ASSERT_EQ(boxes.back().type, "mdat"); // the index comes first
    TestSupport::copyPrefix(dir / "whole.mp4", dir / "cut.mp4", boxes.back().offset + boxes.back().size / 2);

    auto asset = Asset::open(dir / "cut.mp4"); // kept alive: the track lives in it
    const AssetTrack& video = *asset->firstTrack(AssetTrack::Kind::video);
    double end = video.timeRange.end().seconds();
    EXPECT_GT(end, 0.5);
    EXPECT_LT(end, 2.5);
    EXPECT_NEAR(Asset::open(dir / "cut.mp4")->duration().seconds(), end, 1e-9);
    VideoTrackDecoder decoder(dir / "cut.mp4", video.streamIndex, video.nominalFrameRate);
    auto last = decoder.frameAt(end - 1.0 / 30);
    ASSERT_TRUE(last);
    EXPECT_NEAR(TestSupport::frameIndex(last->image), end * 30 - 1, 1);
    // The whole movie is untouched by the rule.
    EXPECT_NEAR(Asset::open(dir / "whole.mp4")->duration().seconds(), 3, 1e-6);
}

namespace {

// Mean of the absolute differences of the colour channels, 0–255.
double meanChannelDifference(const QImage& a, const QImage& b) {
    QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

} // namespace

// A picture wanted smaller is made smaller by the decoder and looks like the whole picture scaled down: same
// colours, same place.
TEST(VideoTrackDecoder, APictureWantedSmallerIsTheWholePictureScaledDown) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.width = 1280, .height = 720, .frames = 15});
    auto asset = Asset::open(dir / "movie.mp4");
    const AssetTrack& video = *asset->firstTrack(AssetTrack::Kind::video);
    VideoTrackDecoder whole(dir / "movie.mp4", video.streamIndex, video.nominalFrameRate);
    auto full = whole.frameAt(0.2);
    ASSERT_TRUE(full);
    for (QSize size : {QSize(640, 360), QSize(1000, 562), QSize(639, 359)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        VideoTrackDecoder decoder(dir / "movie.mp4", video.streamIndex, video.nominalFrameRate);
        auto smaller = decoder.frameAt(0.2, size);
        ASSERT_TRUE(smaller);
        ASSERT_EQ(smaller->image.size(), size);
        EXPECT_EQ(TestSupport::frameIndex(smaller->image), TestSupport::frameIndex(full->image));
        QImage expected = full->image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(meanChannelDifference(smaller->image, expected), 2.0);
    }
}

// Pictures that start a little after their movie (shifted by an edit, behind their sound, B-frames in
// fragments): each covers the movie from its start, its first frame standing for the time before it.
TEST(MediaAsset, APictureThatStartsLateCoversTheMovieFromItsStart) {
    TestSupport::TempDir dir;
    for (const fs::path& movie : TestSupport::writeLateStartingMovies(dir.path())) {
        auto asset = Asset::open(movie);
        const AssetTrack& video = *asset->firstTrack(AssetTrack::Kind::video);
        EXPECT_EQ(video.timeRange.start, MediaTime::zero()) << movie;
        EXPECT_NEAR(video.timeRange.end().seconds(), 1, 0.08) << movie;
    }
}

TEST(MediaComposition, InsertsAndScalesRangesOnTheTimeLine) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.frames = 60});
    auto asset = Asset::open(dir / "movie.mp4");
    int source = asset->firstTrack(AssetTrack::Kind::video)->trackID;
    Composition composition;
    CompositionTrack& track = composition.addMutableTrack(AssetTrack::Kind::video);
    EXPECT_EQ(track.trackID(), 1);
    // Source 0.5–1.5 at output 2 at speed 2, then source 0–0.5 appended.
    track.insertTimeRange(range600(0.5, 1.5), asset, source, t600(2));
    track.scaleTimeRange(range600(2, 3), t600(0.5));
    track.insertTimeRange(range600(0, 0.5), asset, source, t600(2.5));
    ASSERT_EQ(track.segments().size(), 3u);
    EXPECT_TRUE(track.segments()[0].isEmpty());
    EXPECT_EQ(track.segments()[0].target, range600(0, 2));
    EXPECT_EQ(track.segments()[1].target, range600(2, 2.5));
    EXPECT_DOUBLE_EQ(track.segments()[1].rate(), 2);
    EXPECT_DOUBLE_EQ(track.segments()[1].sourceSeconds(2.25), 1.0);
    EXPECT_EQ(track.segments()[2].target, range600(2.5, 3));
    EXPECT_EQ(composition.duration(), t600(3));
    EXPECT_EQ(track.segment(t600(2.5)), &track.segments()[2]);
    EXPECT_EQ(track.segment(t600(3)), nullptr);

    // Inserting inside a segment splits it and pushes the rest later.
    track.insertTimeRange(range600(1, 1.1), asset, source, t600(2.25));
    ASSERT_EQ(track.segments().size(), 5u);
    EXPECT_EQ(track.segments()[1].source, range600(0.5, 1.0));
    EXPECT_EQ(track.segments()[3].target, range600(2.35, 2.6));
    EXPECT_EQ(track.segments()[3].source, range600(1.0, 1.5));
    EXPECT_EQ(track.segments()[4].target, range600(2.6, 3.1));
    track.removeTimeRange(range600(2.25, 2.35));
    EXPECT_EQ(track.segments().size(), 4u);
    EXPECT_EQ(composition.duration(), t600(3));

    EXPECT_THROW(track.insertTimeRange(range600(0, 1), asset, 99, t600(0)), MediaError);
    CompositionTrack& sound = composition.addMutableTrack(AssetTrack::Kind::audio, 1);
    EXPECT_EQ(sound.trackID(), 2);
    EXPECT_THROW(sound.insertTimeRange(range600(0, 1), asset, source, t600(0)), MediaError);
    EXPECT_THROW(track.scaleTimeRange(range600(0, 1), MediaTime::zero()), MediaError);
}

TEST(MediaComposition, ScaledEdgesMeetExactlyAtTimescale600) {
    // A source range 3–5 s inserted at 10.5 s and scaled to 1 s, as an edit at speed 2 lays it.
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.frames = 180});
    auto asset = Asset::open(dir / "movie.mp4");
    Composition composition;
    CompositionTrack& track = composition.addMutableTrack(AssetTrack::Kind::video);
    int source = asset->firstTrack(AssetTrack::Kind::video)->trackID;
    track.insertTimeRange(range600(3, 5), asset, source, t600(10.5));
    track.scaleTimeRange({t600(10.5), t600(5) - t600(3)}, t600(11.5) - t600(10.5));
    EXPECT_EQ(track.segments().back().target, range600(10.5, 11.5));
    // Thirds of a 600 timescale round, and neighbours still meet.
    track.scaleTimeRange(range600(0, 11.5), MediaTime(1, 3));
    for (std::size_t i = 1; i < track.segments().size(); ++i)
        EXPECT_EQ(track.segments()[i].target.start, track.segments()[i - 1].target.end());
    EXPECT_EQ(track.timeRange().end(), MediaTime(200, 600));
}

TEST(MediaAudioMix, StepsAndRampsHoldUntilTheNextChange) {
    AudioMixInputParameters parameters(3);
    EXPECT_FLOAT_EQ(parameters.volume(5), 1);
    parameters.setVolume(0.5f, MediaTime(48000, 48000));
    parameters.setVolumeRamp(0.5f, 0.0f, {MediaTime(2, 1), MediaTime(2, 1)});
    parameters.setVolume(0.8f, MediaTime(6, 1));
    EXPECT_FLOAT_EQ(parameters.volume(0.5), 1);
    EXPECT_FLOAT_EQ(parameters.volume(1), 0.5f);
    EXPECT_FLOAT_EQ(parameters.volume(3), 0.25f);
    EXPECT_FLOAT_EQ(parameters.volume(4.5), 0);
    EXPECT_FLOAT_EQ(parameters.volume(7), 0.8f);
    parameters.setVolume(0.1f, MediaTime(6, 1));
    EXPECT_FLOAT_EQ(parameters.volume(7), 0.1f);
    AudioMix mix{{parameters}};
    EXPECT_EQ(mix.parameters(3), &mix.inputParameters[0]);
    EXPECT_EQ(mix.parameters(4), nullptr);
}
