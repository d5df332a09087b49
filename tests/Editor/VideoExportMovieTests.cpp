#include "Editor/Export/VideoExportRendererFrames.h"
#include "Editor/Export/VideoExportRendererMovie.h"
#include "Editor/Look/BackgroundPresets.h"
#include "Editor/Media/VideoCompositionFrames.h"
#include "Editor/Media/VideoExportRendererError.h"
#include "tests/Editor/TimelineTestSupport.h"
#include "tests/support/BlockOn.h"
#include "tests/support/DamagedSound.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderContents.h"
#include "tests/support/IndexedMovie.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/RgbPixels.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string>

using namespace Editor;
using namespace Editor::VideoExportRenderer;
using Kind = VideoExportRendererError::Kind;
using TestSupport::bytesOf;
using TestSupport::namesIn;
using TestSupport::psnr;
using TestSupport::rgbOf;

namespace {

// Frame `index` of a movie as packed RGB, converted as its colour tags say.
std::vector<std::uint8_t> frameRGB(const std::filesystem::path& movie, int index) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-i", QString::fromStdString(movie.string()), "-vf",
                            QString("select=eq(n\\,%1)").arg(index), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                            "rgb24", "-"});
    ffmpeg.waitForFinished(60000);
    QByteArray bytes = ffmpeg.readAllStandardOutput();
    return {bytes.begin(), bytes.end()};
}

using TimelineTest::clip;

class VideoExportMovie : public ::testing::Test {
protected:
    void SetUp() override { files = TestSupport::copyEditorFixture(folder.path()); }

    // The fixture take cut (1.5 s … 2.5 s dropped), its second piece played at double speed, a zoom, the drawn
    // pointer, the facecam and a background: 1.5 + 1.75 = 3.25 s of output.
    TimelineEditSnapshot editedTake() const {
        TimelineEditSnapshot edits;
        edits.setClips({clip(0, 1.5, 1), clip(2.5, 6, 2)}, 6);
        TimelineZoomRegion zoom;
        zoom.id = QUuid::createUuid();
        zoom.span = {0.3, 1.4};
        zoom.depth = 2;
        edits.zoomRegions = {zoom};
        return edits;
    }

    VideoExportOptions styledOptions() const {
        VideoExportOptions options;
        options.format = VideoExportFormat::mp4;
        options.resolution = VideoExportResolution::source;
        options.quality = VideoExportQuality::medium;
        options.styling.background = BackgroundStyle::gradient(BackgroundPresets::gradients().front());
        options.styling.paddingRatio = 0.048;
        options.styling.borderRadiusRatio = 0.096;
        options.styling.shadowIntensity = 0.35;
        options.cursorOverlay = CursorOverlaySettings{};
        options.cursorTelemetryURL = files.cursorTelemetry;
        options.facecamVideoURL = files.facecam;
        options.facecamOffsetMs = 0;
        options.facecamFallbackSettings = FacecamSettings{};
        return options;
    }

    Kind failureOf(const RenderContext& context, const std::filesystem::path& target, const VideoExportOptions& options,
                   std::shared_ptr<VideoExportCancellationToken> token, ExportProgressHandler progress = {}) {
        try {
            TestSupport::blockOn(exportMovie(context, target, options, token, std::move(progress)));
        } catch (const VideoExportRendererError& error) {
            return error.kind();
        }
        ADD_FAILURE() << "the export succeeded";
        return Kind::exportFailed;
    }

    TestSupport::TempDir folder;
    TestSupport::EditorFixtureFiles files;
};

} // namespace

TEST_F(VideoExportMovie, ReEncodesAnEditedTakeAsTheCompositorDrawsIt) {
    VideoExportOptions options = styledOptions();
    RenderContext context = TestSupport::blockOn(makeRenderContext(files.screenVideo, options, editedTake()));
    ASSERT_FALSE(context.isIdentity);
    double planned = TimelineExportEditPlan::build(6, editedTake()).outputDuration;
    EXPECT_NEAR(planned, 3.25, 1e-9);
    EXPECT_NEAR(context.duration, planned, 1e-9);
    std::filesystem::path target = folder / "export.mp4";
    std::vector<double> reports;
    TestSupport::blockOn(
        exportMovie(context, target, options, nullptr, [&](double value) { reports.push_back(value); }));

    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front(), 0.02);
    EXPECT_EQ(reports.back(), 1.0);
    for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i], reports[i - 1]);
    for (std::size_t i = 0; i + 1 < reports.size(); ++i) EXPECT_LE(reports[i], 0.99);

    TestSupport::ProbeResult probe = TestSupport::probe(target);
    ASSERT_TRUE(probe.opened) << probe.errors;
    ASSERT_EQ(probe.streams.size(), 2u);
    const auto& video = probe.streams[0];
    const auto& audio = probe.streams[1];
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["width"], 960);
    EXPECT_EQ(video["height"], 540);
    EXPECT_EQ(video["color_space"], "bt709");
    EXPECT_EQ(video["color_transfer"], "bt709");
    EXPECT_EQ(video["color_primaries"], "bt709");
    EXPECT_EQ(audio["codec_name"], "aac");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(audio["channels"], 2);
    EXPECT_NEAR(probe.packetSpanSeconds(0), planned, 1.0 / 30);
    EXPECT_NEAR(probe.packetSpanSeconds(1), planned, 1.0 / 30);

    // Inside the zoom, the pointer and the facecam on screen: frame 30 is output time 1 s.
    ASSERT_EQ(context.overlay, nullptr); // so the frame is the compositor's alone
    VideoCompositionFrames frames(context.asset, context.videoComposition);
    QImage expected = frames.frameAt(Platform::MediaTime(1, 1));
    double match = psnr(frameRGB(target, 30), rgbOf(expected));
    EXPECT_GE(match, 35);
    RecordProperty("psnr", std::to_string(match));
    std::vector<std::string> boxes;
    for (const auto& box : TestSupport::topLevelBoxes(target)) boxes.push_back(box.type);
    auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    EXPECT_LT(moov, std::find(boxes.begin(), boxes.end(), "mdat")); // the index comes first
    EXPECT_EQ(namesIn(folder.path()).count("export.mp4"), 1u);
}

TEST_F(VideoExportMovie, CancelledMidwayLeavesTheOldFileAndNoTemporary) {
    VideoExportOptions options = styledOptions();
    RenderContext context = TestSupport::blockOn(makeRenderContext(files.screenVideo, options, TimelineEditSnapshot{}));
    std::filesystem::path target = folder / "export.mp4";
    std::ofstream(target) << "the previous export";
    std::set<std::string> before = namesIn(folder.path());
    auto token = std::make_shared<VideoExportCancellationToken>();
    double cancelledAt = 0;
    Kind kind = failureOf(context, target, options, token, [&](double value) {
        if (value > 0.02 && !token->isCancelled()) {
            cancelledAt = value;
            token->cancel();
        }
    });
    EXPECT_EQ(kind, Kind::exportCancelled);
    EXPECT_STREQ(VideoExportRendererError(kind).what(), "Export canceled.");
    EXPECT_GT(cancelledAt, 0.02);
    EXPECT_LT(cancelledAt, 0.99);
    EXPECT_EQ(bytesOf(target), "the previous export");
    EXPECT_EQ(namesIn(folder.path()), before);
}

// The movie being written has no name in its folder, so a kill at any moment leaves nothing behind; a movie that cannot
// be written (a full disk) says which of the user's files and why.
TEST_F(VideoExportMovie, TheMovieHasNoNameUntilDoneAndAFailureNamesTheUsersFile) {
    VideoExportOptions options = styledOptions();
    RenderContext context = TestSupport::blockOn(makeRenderContext(files.screenVideo, options, TimelineEditSnapshot{}));
    std::set<std::string> before = namesIn(folder.path());
    std::optional<std::set<std::string>> whileWriting;
    TestSupport::blockOn(exportMovie(context, folder / "export.mp4", options, nullptr, [&](double value) {
        if (value > 0.02 && value < 1 && !whileWriting) whileWriting = namesIn(folder.path());
    }));
    ASSERT_TRUE(whileWriting);
    EXPECT_EQ(*whileWriting, before);
    before.insert("export.mp4");
    EXPECT_EQ(namesIn(folder.path()), before);

    std::filesystem::path target = folder / "full.mp4";
    std::string message;
    {
        TestSupport::FileSizeLimit fullDisk(64 * 1024);
        try {
            TestSupport::blockOn(exportMovie(context, target, options, nullptr, {}));
            ADD_FAILURE() << "the export succeeded";
        } catch (const VideoExportRendererError& error) {
            EXPECT_EQ(error.kind(), Kind::exportFailed);
            message = error.what();
        }
    }
    EXPECT_EQ(message.rfind("Video export failed. \u201c" + target.string() + "\u201d was not saved.", 0), 0u)
        << message;
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_EQ(namesIn(folder.path()), before);
}

// A name typed in the save dialog is taken as it is: one longer than a file name holds is refused before a frame is
// drawn, saying so, and leaves nothing behind; one that just fits is written.
TEST_F(VideoExportMovie, ANameLongerThanAFileNameHoldsIsRefusedBeforeAFrameIsDrawn) {
    std::string accented;
    for (int i = 0; i < 125; ++i) accented += "\u00E9";
    struct Row {
        const char* name;
        std::string fileName;
        bool written;
    };
    const Row rows[] = {
        {"the fitted proposal with a word added", accented + " final.mp4", false},
        {"one byte over", std::string(252, 'a') + ".mp4", false},
        {"as long as a file name can be", std::string(251, 'a') + ".mp4", true},
    };
    const VideoExportOptions options = styledOptions();
    const RenderContext context = TestSupport::blockOn(makeRenderContext(files.screenVideo, options, editedTake()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path target = folder / row.fileName;
        std::set<std::string> before = namesIn(folder.path());
        double furthest = 0;
        std::string message;
        try {
            TestSupport::blockOn(exportMovie(context, target, options, nullptr,
                                             [&](double value) { furthest = std::max(furthest, value); }));
        } catch (const VideoExportRendererError& error) {
            EXPECT_EQ(error.kind(), Kind::exportFailed);
            message = error.what();
        }
        if (row.written) {
            EXPECT_EQ(message, "");
            before.insert(row.fileName);
        } else {
            EXPECT_EQ(message,
                      "Video export failed. \u201c" + target.string() +
                          "\u201d has too long a name: a file name holds at most 255 bytes, and this one has " +
                          std::to_string(row.fileName.size()) + ". Choose a shorter name.");
            EXPECT_LE(furthest, 0.02) << "frames were drawn first";
        }
        EXPECT_EQ(namesIn(folder.path()), before);
    }
}

TEST_F(VideoExportMovie, SoundThatCannotBeReadFailsInsteadOfWritingASilentMovie) {
    VideoExportOptions options;
    RenderContext context = TestSupport::blockOn(makeRenderContext(files.screenVideo, options, TimelineEditSnapshot{}));
    Platform::AssetTrack undecodable;
    undecodable.trackID = 1;
    undecodable.kind = Platform::AssetTrack::Kind::audio;
    undecodable.timeRange = {Platform::MediaTime::zero(), Platform::MediaTime(6, 1)};
    auto sound = std::make_shared<Platform::Asset>(folder / "voice.caf", std::vector{undecodable});
    context.asset.addMutableTrack(Platform::AssetTrack::Kind::audio)
        .insertTimeRange(undecodable.timeRange, sound, 1, Platform::MediaTime::zero());

    std::filesystem::path target = folder / "export.mov";
    std::ofstream(target) << "the previous export";
    std::set<std::string> before = namesIn(folder.path());
    EXPECT_EQ(failureOf(context, target, options, nullptr), Kind::exportSessionUnavailable);
    EXPECT_EQ(bytesOf(target), "the previous export");
    EXPECT_EQ(namesIn(folder.path()), before);
}

// A sound file that breaks after it was opened (a disk that stops answering part of the way) leaves its last second
// unread: the export fails rather than pass silence off as the sound.
TEST_F(VideoExportMovie, SoundCutShortByAReadErrorFailsInsteadOfPassingForWhole) {
    VideoExportOptions options;
    RenderContext context = TestSupport::blockOn(makeRenderContext(files.screenVideo, options, TimelineEditSnapshot{}));
    ASSERT_GT(context.duration, 3);
    const std::filesystem::path voice = folder / "voice.m4a";
    TestSupport::writeFragmentedTone(voice);
    auto sound = Platform::Asset::open(voice);
    const Platform::AssetTrack* track = sound->firstTrack(Platform::AssetTrack::Kind::audio);
    ASSERT_TRUE(track);
    context.asset.addMutableTrack(Platform::AssetTrack::Kind::audio)
        .insertTimeRange(track->timeRange, sound, track->trackID, Platform::MediaTime::zero());
    TestSupport::damage(voice, TestSupport::SoundDamage::fragmentHeaderBroken);

    const std::filesystem::path target = folder / "export.mp4";
    std::set<std::string> before = namesIn(folder.path());
    try {
        TestSupport::blockOn(exportMovie(context, target, options, nullptr, {}));
        ADD_FAILURE() << "the export succeeded";
    } catch (const VideoExportRendererError& error) {
        EXPECT_EQ(error.kind(), Kind::exportFailed);
        EXPECT_NE(std::string(error.what()).find("\u201cvoice.m4a\u201d could not be read to its end"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(namesIn(folder.path()), before);
}

namespace {

// The bytes the allocator has handed out and not taken back, on every thread.
std::size_t heapInUse() {
    struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

// An export far longer than its media, as a crafted document once made one: its frame times are made as the export
// reaches them, so it holds no list of them (a list of every frame of a billion seconds filled the memory before the
// first frame was drawn), and a cancel seen at its first frame ends it.
TEST_F(VideoExportMovie, AnExportOfAnyLengthHoldsNoListOfItsFramesAndCancelsFromTheFirst) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own account";
#endif
    VideoExportOptions options = styledOptions();
    RenderContext context = TestSupport::blockOn(makeRenderContext(files.screenVideo, options, TimelineEditSnapshot{}));
    context.duration = 2e6;
    auto token = std::make_shared<VideoExportCancellationToken>();
    const std::size_t before = heapInUse();
    std::optional<std::size_t> heldAtFirstFrame;
    Kind kind = failureOf(context, folder / "long.mp4", options, token, [&](double value) {
        if (value > 0.02 && !token->isCancelled()) {
            std::size_t now = heapInUse();
            heldAtFirstFrame = now > before ? now - before : 0;
            token->cancel();
        }
    });
    EXPECT_EQ(kind, Kind::exportCancelled);
    ASSERT_TRUE(heldAtFirstFrame);
    // Sixty million frame times would be a gigabyte; drawing and encoding hold far less than half of that.
    EXPECT_LT(*heldAtFirstFrame, std::size_t(400) << 20);

    // At the largest length, counting its frames or its sound must not overflow (nor run for ever): cancelled as it
    // begins, the export ends before its first frame.
    context.duration = std::numeric_limits<double>::max();
    token = std::make_shared<VideoExportCancellationToken>();
    EXPECT_EQ(failureOf(context, folder / "long.mp4", options, token, [&](double) { token->cancel(); }),
              Kind::exportCancelled);
}

// Sound past the end of what the timeline holds would only be silence: a movie whose picture runs a second past its
// media has sound up to the media's end.
TEST_F(VideoExportMovie, TheSoundEndsWhereTheTimelinesMediaEnds) {
    VideoExportOptions options;
    options.format = VideoExportFormat::mp4;
    options.resolution = VideoExportResolution::source;
    options.quality = VideoExportQuality::medium;
    TimelineEditSnapshot edits;
    edits.setClips({clip(0, 2)}, 6);
    RenderContext context = TestSupport::blockOn(makeRenderContext(files.screenVideo, options, edits));
    ASSERT_NEAR(context.duration, 2, 1e-9);
    context.duration = 3;
    std::filesystem::path target = folder / "export.mp4";
    TestSupport::blockOn(exportMovie(context, target, options, nullptr, {}));
    TestSupport::ProbeResult probe = TestSupport::probe(target);
    ASSERT_TRUE(probe.opened) << probe.errors;
    ASSERT_EQ(probe.streams.size(), 2u);
    EXPECT_NEAR(probe.packetSpanSeconds(0), 3, 1.0 / 30);
    EXPECT_NEAR(probe.packetSpanSeconds(1), 2, 1.0 / 30);
}

// A muted clips row sends the timeline through the multi-source build: its audio mix silences the take's sound.
TEST_F(VideoExportMovie, TheTimelinesOwnBuildBringsItsAudioMix) {
    VideoExportOptions options;
    options.format = VideoExportFormat::mp4;
    options.resolution = VideoExportResolution::source;
    TimelineEditSnapshot muted;
    muted.setMuted(TimelineMuteRow::clips, true);
    RenderContext context = TestSupport::blockOn(makeRenderContext(files.screenVideo, options, muted));
    EXPECT_FALSE(context.isIdentity);
    EXPECT_TRUE(context.audioMix.has_value());
    EXPECT_EQ(context.outputSize, (Size{960, 540}));
    std::filesystem::path target = folder / "muted.mp4";
    TestSupport::blockOn(exportMovie(context, target, options, nullptr, {}));

    auto peak = [](const std::vector<float>& samples) {
        float loudest = 0;
        for (float sample : samples) loudest = std::max(loudest, std::abs(sample));
        return loudest;
    };
    EXPECT_GT(peak(TestSupport::decodedAudio(files.screenVideo)), 0.05f);
    std::vector<float> exported = TestSupport::decodedAudio(target);
    EXPECT_GT(exported.size(), 48000u * 5);
    EXPECT_LT(peak(exported), 0.01f);
}

// Pictures that start a little after their movie, as other programs write them: each is re-encoded from its first
// frame, which stands for the milliseconds before it, as the preview shows it.
TEST(VideoExportMovieSources, APictureThatStartsLateIsReEncodedFromItsFirstFrame) {
    TestSupport::TempDir folder;
    VideoExportOptions options;
    options.format = VideoExportFormat::mp4;
    options.resolution = VideoExportResolution::source;
    options.styling.background = BackgroundStyle::solid({0, 0, 0, 1});
    for (const auto& source : TestSupport::writeLateStartingMovies(folder.path())) {
        SCOPED_TRACE(source.filename().string());
        RenderContext context = TestSupport::blockOn(makeRenderContext(source, options, TimelineEditSnapshot{}));
        auto target = folder / ("export-" + source.stem().string() + ".mp4");
        TestSupport::blockOn(exportMovie(context, target, options, nullptr, {}));
        auto first = TestSupport::firstFrameRGB(target);
        ASSERT_EQ(first.size(), 320u * 180u * 3u);
        QImage picture(first.data(), 320, 180, 320 * 3, QImage::Format_RGB888);
        EXPECT_EQ(TestSupport::frameIndex(picture), 0);
    }
}

// A plain re-encode of a BT.709 take hands the decoder's own pictures to the encoder, skipping the BGRA road: its
// frames must be those the BGRA road draws, and a frame at the start, one in the middle and the last all say so.
TEST_F(VideoExportMovie, APlainReEncodeOfTheDecodersOwnPicturesMatchesTheDrawnFrames) {
    VideoExportOptions options;
    options.format = VideoExportFormat::mov; // a movie of the take's own kind would be a copy
    options.resolution = VideoExportResolution::source;
    options.quality = VideoExportQuality::highSource;
    RenderContext context = TestSupport::blockOn(makeRenderContext(files.screenVideo, options, TimelineEditSnapshot{}));
    ASSERT_TRUE(context.plainLayer);
    VideoExportFrames undrawn(context, Platform::VideoTrackDecoder::Pictures::yuvWherePossible);
    ASSERT_FALSE(undrawn.unchangedPicture(undrawn.sourcesAt(Platform::MediaTime(1, 1))).isNull());

    std::filesystem::path target = folder / "plain.mov";
    TestSupport::blockOn(exportMovie(context, target, options, nullptr, {}));
    TestSupport::ProbeResult probe = TestSupport::probe(target);
    ASSERT_TRUE(probe.opened) << probe.errors;
    EXPECT_EQ(probe.streams[0]["color_space"], "bt709");
    VideoExportFrames drawn(context);
    for (int index : {0, 90, 179}) {
        SCOPED_TRACE(index);
        QImage expected = drawn.frameAt(Platform::MediaTime(index, 30));
        double match = psnr(frameRGB(target, index), rgbOf(expected));
        EXPECT_GE(match, 35);
    }
}
