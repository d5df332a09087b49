#include "Editor/Export/VideoExportDestination.h"
#include "Editor/Export/VideoExportRendererMovie.h"
#include "Editor/Media/VideoExportRendererError.h"
#include "Platform/files/TakeCompanions.h"
#include "Platform/media/libav/MediaError.h"
#include "tests/support/BlockOn.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/FolderContents.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

using namespace Editor;
using namespace Editor::VideoExportRenderer;
using Kind = VideoExportRendererError::Kind;
using TestSupport::bytesOf;
using TestSupport::namesIn;

namespace {

// Decoded frames and sound of every stream, one checksum per frame.
std::string frameChecksums(const std::filesystem::path& movie) {
    std::string output;
    std::string error = TestSupport::runTool(
        "ffmpeg", {"-nostdin", "-v", "error", "-i", TestSupport::arg(movie), "-map", "0", "-f", "framemd5", "-"},
        &output);
    EXPECT_EQ(error, "");
    // Header lines name the input; only the frame lines matter.
    std::string frames;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        if (output[start] != '#') frames += output.substr(start, end - start + 1);
        start = end + 1;
    }
    return frames;
}

class VideoExportPassthrough : public ::testing::Test {
protected:
    void SetUp() override {
        // A capture with a screen video and two sound tracks (microphone and system audio).
        ASSERT_EQ(TestSupport::runFfmpeg({"-f",
                                          "lavfi",
                                          "-i",
                                          "testsrc=size=320x240:rate=30",
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          "sine=frequency=440:sample_rate=48000",
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          "sine=frequency=880:sample_rate=48000",
                                          "-t",
                                          "2",
                                          "-map",
                                          "0",
                                          "-map",
                                          "1",
                                          "-map",
                                          "2",
                                          "-c:v",
                                          "libx264",
                                          "-preset",
                                          "ultrafast",
                                          "-pix_fmt",
                                          "yuv420p",
                                          "-c:a",
                                          "aac",
                                          TestSupport::arg(recording)}),
                  "");
    }

    VideoExportRendererError::Kind failureOf(const std::filesystem::path& target, VideoExportFormat format,
                                             const VideoExportCancellationToken* token = nullptr) {
        try {
            exportPassthrough(recording, target, format, token, {});
        } catch (const VideoExportRendererError& error) {
            return error.kind();
        }
        ADD_FAILURE() << "the export succeeded";
        return Kind::exportFailed;
    }

    TestSupport::TempDir folder;
    std::filesystem::path recording = folder / "take.mp4";
};

} // namespace

TEST_F(VideoExportPassthrough, CopiesEveryStreamUnchangedWithTheIndexUpFront) {
    std::filesystem::path target = folder / "export.mp4";
    VideoExportOptions options;
    options.format = VideoExportFormat::mp4;
    options.resolution = VideoExportResolution::source;
    RenderContext context = TestSupport::blockOn(makeRenderContext(recording, options, TimelineEditSnapshot::empty()));
    ASSERT_TRUE(context.isIdentity);
    EXPECT_EQ(context.outputSize, (Size{320, 240}));
    std::vector<double> reports;
    TestSupport::blockOn(
        exportMovie(context, target, options, nullptr, [&](double value) { reports.push_back(value); }));

    EXPECT_EQ(reports, (std::vector<double>{0.02, 1.0}));
    std::string streams;
    ASSERT_EQ(TestSupport::runTool(
                  "ffprobe",
                  {"-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", TestSupport::arg(target)},
                  &streams),
              "");
    EXPECT_EQ(streams, "video\naudio\naudio\n");
    EXPECT_EQ(frameChecksums(target), frameChecksums(recording));
    std::vector<std::string> order;
    for (const auto& box : TestSupport::topLevelBoxes(target)) order.push_back(box.type);
    auto moov = std::find(order.begin(), order.end(), "moov");
    auto mdat = std::find(order.begin(), order.end(), "mdat");
    ASSERT_NE(moov, order.end());
    EXPECT_LT(moov, mdat);
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"take.mp4", "export.mp4"}));
}

TEST_F(VideoExportPassthrough, ReplacesAnOldExportOnlyWhenDone) {
    std::filesystem::path target = folder / "export.mov";
    std::ofstream(target) << "the previous export";
    exportPassthrough(recording, target, VideoExportFormat::mov, nullptr, {});
    EXPECT_EQ(frameChecksums(target), frameChecksums(recording));
}

// A title of 240 characters proposes a name near the folder's limit of 255 bytes; the export must not fail at its
// end for want of room for a temporary name.
TEST_F(VideoExportPassthrough, WritesToAnyNameTheFolderHolds) {
    const std::string name = std::string(246, 'x') + ".mp4";
    std::ofstream(folder / name) << "the previous export";
    exportPassthrough(recording, folder / name, VideoExportFormat::mp4, nullptr, {});
    EXPECT_EQ(frameChecksums(folder / name), frameChecksums(recording));
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"take.mp4", name}));
}

TEST_F(VideoExportPassthrough, CancelledOrFailedLeavesTheOldFileAndNoTemporary) {
    std::filesystem::path target = folder / "export.mp4";
    std::ofstream(target) << "the previous export";
    VideoExportCancellationToken token;
    token.cancel();
    EXPECT_EQ(failureOf(target, VideoExportFormat::mp4, &token), Kind::exportCancelled);
    EXPECT_STREQ(VideoExportRendererError(Kind::exportCancelled).what(), "Export canceled.");
    EXPECT_EQ(bytesOf(target), "the previous export");
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"take.mp4", "export.mp4"}));

    std::filesystem::path notAMovie = folder / "notes.mp4";
    std::ofstream(notAMovie) << "not a movie";
    EXPECT_THROW(exportPassthrough(notAMovie, target, VideoExportFormat::mp4, nullptr, {}), Platform::MediaError);
    EXPECT_EQ(bytesOf(target), "the previous export");
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"take.mp4", "export.mp4", "notes.mp4"}));
}

// What the media library said about a failing export reaches its log category when that is turned on
// (QT_LOGGING_RULES="pallimor.*=true"), so a failure can be told from the log as well as from its message.
TEST_F(VideoExportPassthrough, AFailingExportLeavesTheMediaLibrarysReasonInItsLog) {
    std::filesystem::path cutOff = folder / "cut-off.mp4";
    const unsigned char headerOnly[] = {0, 0, 0, 16, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 2, 0};
    std::ofstream(cutOff, std::ios::binary).write(reinterpret_cast<const char*>(headerOnly), sizeof headerOnly);
    TestSupport::LogCapture log("pallimor.ffmpeg=true");
    EXPECT_THROW(exportPassthrough(cutOff, folder / "export.mp4", VideoExportFormat::mp4, nullptr, {}),
                 Platform::MediaError);
    std::vector<std::string> lines = log.lines("pallimor.ffmpeg");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.ends_with("moov atom not found");
    })) << testing::PrintToString(lines);
    EXPECT_FALSE(std::filesystem::exists(folder / "export.mp4"));
}

TEST_F(VideoExportPassthrough, RefusesGifAndDestinationsThatWouldDestroyTheProject) {
    EXPECT_EQ(failureOf(folder / "export.gif", VideoExportFormat::gif), Kind::unsupportedFormat);
    std::filesystem::create_directory(folder / "a folder.mp4");
    std::ofstream(folder / "take.facecam.mov") << "facecam";
    std::ofstream(folder / "take.source-voice1.m4a") << "voice";
    // A name holding a NUL would be written cut short there: over a file of the user's.
    std::ofstream(folder / "victim") << "the user's";
    for (const auto& target :
         {folder / "a folder.mp4", recording, folder / "." / "take.mp4", folder / "take.facecam.mov",
          folder / "take.cursor.json", folder / "take.source-voice1.m4a", folder / std::string("victim\0x.mp4", 12)})
        EXPECT_EQ(failureOf(target, VideoExportFormat::mp4), Kind::exportFailed) << target;
    EXPECT_EQ(bytesOf(folder / "take.facecam.mov"), "facecam");
    EXPECT_EQ(bytesOf(folder / "take.source-voice1.m4a"), "voice");
    EXPECT_EQ(bytesOf(folder / "victim"), "the user's");
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"take.mp4", "a folder.mp4", "take.facecam.mov",
                                                             "take.source-voice1.m4a", "victim"}));
    EXPECT_FALSE(std::filesystem::exists(folder / "export.gif"));
    try {
        exportPassthrough(recording, folder / "a folder.mp4", VideoExportFormat::mp4, nullptr, {});
    } catch (const VideoExportRendererError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Video export failed. \u201c" + (folder / "a folder.mp4").string() + "\u201d is a folder.");
    }
}

// A long take keeps some of its added sources' files under its shortened name: an export never replaces one of them.
TEST_F(VideoExportPassthrough, RefusesTheShortenedFilesOfALongTake) {
    const std::filesystem::path take = folder / (std::string(225, 'a') + ".mp4");
    std::filesystem::copy_file(recording, take);
    const std::filesystem::path captions =
        Platform::takeCompanions.addedSourceFile(take, "1a2b3c4d.transcript-system.json");
    std::ofstream(captions) << "the take's transcript";
    ASSERT_EQ(bytesOf(captions), "the take's transcript");
    EXPECT_TRUE(VideoExportDestination::isRefused(captions, take));
    try {
        exportPassthrough(take, captions, VideoExportFormat::mp4, nullptr, {});
        ADD_FAILURE() << "the export succeeded";
    } catch (const VideoExportRendererError& error) {
        EXPECT_EQ(error.kind(), Kind::exportFailed);
    }
    EXPECT_EQ(bytesOf(captions), "the take's transcript");
}
