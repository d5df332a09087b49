#include "CaptureEngine/Movie/RecoveryPrompt.h"

#include "tests/support/BlockOn.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <QColor>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>

using CaptureEngine::RecoveryItem;
using CaptureEngine::RecoveryService;
using Recording = RecoveryService::RecoverableRecording;
namespace Builder = CaptureEngine::RecoveryPromptBuilder;
namespace Resolution = CaptureEngine::RecoveryResolution;
using TestSupport::arg;
namespace fs = std::filesystem;

namespace {

void write(const fs::path& path, const std::string& bytes = "x") { std::ofstream(path, std::ios::binary) << bytes; }

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

Recording take(const fs::path& video, Recording::Status status, std::optional<Platform::Date> startedAt = {}) {
    Recording recording;
    recording.screenVideo = video;
    recording.status = std::move(status);
    recording.startedAt = startedAt;
    recording.marker = RecoveryService::markerPath(video);
    return recording;
}

RecoveryItem rowFor(const fs::path& video) {
    RecoveryItem item;
    item.recording = take(video, Recording::Playable{1.0});
    item.duration = 1.0;
    return item;
}

// Movies shared by the suite: red for one second then blue for three; the same turned a quarter by its display
// matrix; half a second of video; a tone without video.
class RecoveryPrompt : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TestSupport::TempDir>();
        ASSERT_EQ(TestSupport::runFfmpeg({"-f", "lavfi", "-i", "color=red:size=160x120:rate=30:duration=1", "-f",
                                          "lavfi", "-i", "color=blue:size=160x120:rate=30:duration=3",
                                          "-filter_complex", "concat=n=2:v=1:a=0", "-c:v", "libx264", "-bf", "0",
                                          "-pix_fmt", "yuv420p", arg(movie("timed"))}),
                  "");
        ASSERT_EQ(TestSupport::runFfmpeg(
                      {"-i", arg(movie("timed")), "-c", "copy", "-metadata:s:v:0", "rotate=90", arg(movie("turned"))}),
                  "");
        ASSERT_EQ(TestSupport::runFfmpeg({"-f", "lavfi", "-i", "color=green:size=160x120:rate=30:duration=0.5", "-c:v",
                                          "libx264", arg(movie("short"))}),
                  "");
        ASSERT_EQ(TestSupport::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "1",
                                          "-c:a", "aac", arg(movie("tone"))}),
                  "");
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static fs::path movie(const std::string& name) { return *folder_ / (name + ".mp4"); }

    static inline std::unique_ptr<TestSupport::TempDir> folder_;
};

} // namespace

TEST_F(RecoveryPrompt, BuildsOneRowPerPlayableTakeInTheSweepsOrder) {
    auto startedAt = Platform::parseIso8601("2025-01-31T12:00:00Z");
    std::vector<Recording> swept{
        take(movie("lost-1"), Recording::Unsalvageable{"recording file is missing"}),
        take(movie("turned"), Recording::Playable{4.0}, startedAt),
        take(movie("lost-2"), Recording::Unsalvageable{"video track is empty"}),
        take(*folder_ / "deleted-after-the-sweep.mp4", Recording::Playable{2.5}),
    };
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    std::vector<fs::path> asked;
    auto poster = [&](const fs::path& video) -> std::optional<QImage> {
        asked.push_back(video);
        if (video == movie("turned")) return picture;
        return std::nullopt;
    };

    auto rows = TestSupport::blockOn(Builder::items(swept, poster));

    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (RecoveryItem{swept[1], 4.0, startedAt, int64_t(fs::file_size(movie("turned"))),
                                     RecoveryItem::PixelSize{160, 120}, picture}));
    EXPECT_EQ(rows[1], (RecoveryItem{swept[3], 2.5, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(asked, (std::vector<fs::path>{movie("turned"), *folder_ / "deleted-after-the-sweep.mp4"}));

    EXPECT_TRUE(TestSupport::blockOn(Builder::items({swept[0], swept[2]}, poster)).empty());
}

TEST_F(RecoveryPrompt, DefaultPosterIsAnUprightFrameFromOneToThreeSeconds) {
    auto poster = Builder::defaultPoster(movie("timed"));
    ASSERT_TRUE(poster.has_value());
    EXPECT_EQ(poster->size(), QSize(160, 120));
    QColor centre = poster->pixelColor(80, 60);
    EXPECT_TRUE(centre.blue() > 200 && centre.red() < 60) << centre.name().toStdString();

    auto turned = Builder::defaultPoster(movie("turned"));
    ASSERT_TRUE(turned.has_value());
    EXPECT_EQ(turned->size(), QSize(120, 160));

    for (const char* name : {"short", "tone", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Builder::defaultPoster(movie(name)).has_value());
    }
}

TEST_F(RecoveryPrompt, PixelSizeIsTheStoredSizeAndSizesAreAbsentWhenUnreadable) {
    EXPECT_EQ(TestSupport::blockOn(Builder::pixelSize(movie("turned"))), (RecoveryItem::PixelSize{160, 120}));
    write(*folder_ / "words.mp4", "words");
    for (const char* name : {"tone", "missing", "words"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Builder::pixelSizeBlocking(movie(name)).has_value());
    }
    EXPECT_EQ(Builder::fileSize(*folder_ / "words.mp4"), 5);
    EXPECT_EQ(Builder::fileSize(*folder_ / "missing.mp4"), std::nullopt);
}

TEST(RecoveryResolution, AppliesTheUsersChoiceTakeByTake) {
    // What stays of takes A, B and C: "all" (nothing deleted), "files" (only the marker deleted), "none".
    struct Case {
        std::vector<bool> keep;
        bool confirmed;
        const char* expected[3];
    } cases[] = {
        {{false}, true, {"none", "files", "files"}},
        {{false, false, false}, false, {"all", "all", "all"}},
        {{true, false, true}, true, {"files", "none", "files"}},
        {{true, false, true}, false, {"files", "all", "files"}},
        {{}, false, {"files", "files", "files"}},
    };
    for (const Case& c : cases) {
        TestSupport::TempDir folder;
        std::vector<RecoveryItem> items;
        for (const char* stem : {"A", "B", "C"}) {
            for (const char* suffix : {".mp4", ".cursor.json", ".recording", ".source-1.m4a"})
                write(folder / (std::string(stem) + suffix));
            items.push_back(rowFor(folder / (std::string(stem) + ".mp4")));
        }
        Resolution::apply(items, c.keep, c.confirmed, RecoveryService(folder.path()));

        std::set<std::string> expected;
        for (int i = 0; i < 3; ++i) {
            std::string stem(1, char('A' + i));
            std::string left = c.expected[i];
            if (left == "none") continue;
            for (const char* suffix : {".mp4", ".cursor.json", ".source-1.m4a"}) expected.insert(stem + suffix);
            if (left == "all") expected.insert(stem + ".recording");
        }
        EXPECT_EQ(namesIn(folder.path()), expected) << "keep " << c.keep.size() << " confirmed " << c.confirmed;
    }
}

TEST(RecoveryResolution, KeepAllDeletesOnlyTheMarkers) {
    TestSupport::TempDir folder;
    std::vector<RecoveryItem> items;
    for (const char* stem : {"A", "B"}) {
        write(folder / (std::string(stem) + ".mp4"));
        write(folder / (std::string(stem) + ".recording"));
        items.push_back(rowFor(folder / (std::string(stem) + ".mp4")));
    }
    RecoveryService service(folder.path());
    Resolution::keepAll({}, service);
    EXPECT_EQ(namesIn(folder.path()).size(), 4u);
    Resolution::keepAll(items, service);
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"A.mp4", "B.mp4"}));
}
