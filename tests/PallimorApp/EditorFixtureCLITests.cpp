#include "Platform/files/CursorTelemetryFiles.h"
#include "RunPallimor.h"

#include "Editor/TimelineEdits/AutoZoomAnalysis.h"
#include "Editor/TimelineEdits/AutoZoomGenerator.h"
#include "Platform/files/FileReading.h"
#include "Platform/foundation/Json.h"
#include "Platform/media/decoding/MediaProbe.h"
#include "app/Modes/EditorFixtureCLI.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/FolderContents.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unistd.h>

using App::EditorFixtureCLI;
using TestSupport::runPallimor;

namespace {

const std::vector<std::string> fileNames{EditorFixtureCLI::screenVideoName, EditorFixtureCLI::facecamName,
                                         EditorFixtureCLI::cursorTelemetryName, EditorFixtureCLI::descriptorName};

using TestSupport::bytesOf;

Platform::json descriptorIn(const std::filesystem::path& folder) {
    return Platform::parseJson(bytesOf(folder / EditorFixtureCLI::descriptorName));
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> split;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) split.push_back(line);
    return split;
}

bool hasLineStarting(const std::string& text, const std::string& prefix) {
    auto all = lines(text);
    return std::any_of(all.begin(), all.end(), [&](const std::string& line) { return line.starts_with(prefix); });
}

// One authored folder for the suite: authoring takes a few seconds.
class EditorFixtureCLIRun : public testing::Test {
protected:
    static void SetUpTestSuite() {
        workingFolder = new TestSupport::TempDir;
        first = new TestSupport::Finished(runPallimor({"author-e1-fixture", "--x", "out"}, workingFolder->path()));
    }
    static void TearDownTestSuite() {
        delete first;
        delete workingFolder;
    }
    static std::filesystem::path authored() { return workingFolder->path() / "out"; }

    static TestSupport::TempDir* workingFolder;
    static TestSupport::Finished* first;
};
TestSupport::TempDir* EditorFixtureCLIRun::workingFolder = nullptr;
TestSupport::Finished* EditorFixtureCLIRun::first = nullptr;

TEST_F(EditorFixtureCLIRun, WritesFourFilesIntoTheRelativeFolderWithProgress) {
    ASSERT_EQ(first->status, 0) << first->standardError;
    std::filesystem::path folder = std::filesystem::canonical(authored());
    int count = descriptorIn(folder)["expectedAutoZoomCount"].get<int>();
    std::vector<std::string> expected{"author-e1-fixture: writing screen video 960x540 6.0s @30fps (BT.709)…",
                                      "author-e1-fixture: writing facecam 240x240…",
                                      "author-e1-fixture: writing cursor telemetry…",
                                      "author-e1-fixture: AutoZoomGenerator yields " + std::to_string(count) +
                                          " region(s) (duration 6.00s)",
                                      "author-e1-fixture: wrote " + (folder / "fixture.json").string(),
                                      "author-e1-fixture: done → " + folder.string()};
    EXPECT_EQ(lines(first->standardOutput), expected);
    EXPECT_EQ(first->standardError.find("failed"), std::string::npos) << first->standardError;
    for (const auto& name : fileNames) EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << name;
}

TEST_F(EditorFixtureCLIRun, MoviesReadBackAsDescribed) {
    ASSERT_EQ(first->status, 0) << first->standardError;
    TestSupport::ProbeResult screen = TestSupport::probe(authored() / EditorFixtureCLI::screenVideoName);
    ASSERT_TRUE(screen.opened) << screen.errors;
    ASSERT_EQ(screen.streams.size(), 2u);
    const auto& video = screen.streams[0];
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["width"], 960);
    EXPECT_EQ(video["height"], 540);
    EXPECT_EQ(video["nb_frames"], "180");
    EXPECT_EQ(video["avg_frame_rate"], "30/1");
    EXPECT_EQ(video["color_primaries"], "bt709");
    EXPECT_EQ(video["color_transfer"], "bt709");
    EXPECT_EQ(video["color_space"], "bt709");
    const auto& audio = screen.streams[1];
    EXPECT_EQ(audio["codec_name"], "aac");
    EXPECT_EQ(audio["sample_rate"], "48000");
    EXPECT_EQ(audio["channels"], 1);
    EXPECT_EQ(audio["time_base"], "1/48000");
    EXPECT_EQ(audio["duration_ts"], 288000);

    TestSupport::ProbeResult facecam = TestSupport::probe(authored() / EditorFixtureCLI::facecamName);
    ASSERT_TRUE(facecam.opened) << facecam.errors;
    ASSERT_EQ(facecam.streams.size(), 1u);
    EXPECT_EQ(facecam.streams[0]["codec_name"], "h264");
    EXPECT_EQ(facecam.streams[0]["width"], 240);
    EXPECT_EQ(facecam.streams[0]["height"], 240);
    EXPECT_EQ(facecam.streams[0]["nb_frames"], "180");
    EXPECT_EQ(facecam.format["format_name"], "mov,mp4,m4a,3gp,3g2,mj2");
}

TEST_F(EditorFixtureCLIRun, TelemetryHoldsTheSamplesAndDoubleClicks) {
    ASSERT_EQ(first->status, 0) << first->standardError;
    Platform::json telemetry = Platform::parseJson(bytesOf(authored() / EditorFixtureCLI::cursorTelemetryName));
    EXPECT_EQ(telemetry["samples"].size(), 361u);
    ASSERT_EQ(telemetry["clicks"].size(), 4u);
    for (const auto& click : telemetry["clicks"]) EXPECT_EQ(click["clickCount"], 2);
}

TEST_F(EditorFixtureCLIRun, DescriptorIsSortedAndStatesTheEditorsZoomCount) {
    ASSERT_EQ(first->status, 0) << first->standardError;
    std::string text = bytesOf(authored() / EditorFixtureCLI::descriptorName);
    Platform::ordered_json ordered = Platform::parseOrderedJson(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : ordered.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"cursorTelemetry", "durationSeconds", "expectedAutoZoomCount", "facecam",
                                              "facecamOffsetMs", "micAudioStatus", "screenVideo", "sourceName"}));
    EXPECT_NE(text.find("\n  \"durationSeconds\": 6.0,\n"), std::string::npos) << text;
    EXPECT_EQ(ordered["sourceName"], "Onboarding walkthrough");
    EXPECT_EQ(ordered["screenVideo"], "recording-e1-fixture.mp4");
    EXPECT_EQ(ordered["facecam"], "recording-e1-fixture.facecam.mov");
    EXPECT_EQ(ordered["cursorTelemetry"], "recording-e1-fixture.cursor.json");
    EXPECT_EQ(ordered["facecamOffsetMs"], 0);
    EXPECT_EQ(ordered["micAudioStatus"], "audible");

    // The editor's own analysis of those files finds the same count...
    std::filesystem::path screenVideo = authored() / EditorFixtureCLI::screenVideoName;
    Editor::AutoZoomAnalysis::Result editor =
        TestSupport::blockOn(Editor::AutoZoomAnalysis::analyzeRecording(screenVideo));
    EXPECT_EQ(ordered["expectedAutoZoomCount"], editor.zoomCount);
    EXPECT_NEAR(editor.duration, 6.0, 0.05);
    // ...and so does the generator fed directly: 1.5 s apart, each click's zoom holds until the next one's would
    // start, so the third is cut to the movie's end and the fourth has no room left.
    auto telemetry = Platform::readCursorTelemetry(authored() / EditorFixtureCLI::cursorTelemetryName);
    auto zooms = Editor::AutoZoomGenerator::generate(telemetry, *Platform::probeDurationSeconds(screenVideo),
                                                     Editor::TimelineZoomAnimationPreset::balanced);
    ASSERT_EQ(zooms.size(), 3u);
    EXPECT_EQ(ordered["expectedAutoZoomCount"], 3);
    EXPECT_NEAR(zooms[0].span.start, 0.55, 1e-9);
    EXPECT_NEAR(zooms[1].span.start, 4.35, 1e-9);
    EXPECT_NEAR(zooms[2].span.start, 5.85, 1e-9);
}

TEST_F(EditorFixtureCLIRun, RunsGiveIdenticalBytesAndReplaceTheirFiles) {
    ASSERT_EQ(first->status, 0) << first->standardError;
    TestSupport::TempDir other;
    ASSERT_EQ(runPallimor({"author-e1-fixture", QString::fromStdString(other.path().string())}).status, 0);
    for (const auto& name : fileNames) EXPECT_EQ(bytesOf(authored() / name), bytesOf(other / name)) << name;

    // A second run into the same folder replaces every file, a movie's place taken by something else included.
    std::ofstream(other / EditorFixtureCLI::screenVideoName, std::ios::trunc) << "stale";
    std::ofstream(other / EditorFixtureCLI::descriptorName, std::ios::trunc) << "stale";
    ASSERT_EQ(runPallimor({"author-e1-fixture", QString::fromStdString(other.path().string())}).status, 0);
    for (const auto& name : fileNames) EXPECT_EQ(bytesOf(authored() / name), bytesOf(other / name)) << name;
}

TEST_F(EditorFixtureCLIRun, InProcessFixtureIsTheCommandsFixture) {
    ASSERT_EQ(first->status, 0) << first->standardError;
    const TestSupport::EditorFixtureFiles& shared = TestSupport::editorFixture();
    EXPECT_EQ(&shared, &TestSupport::editorFixture());
    EXPECT_EQ(shared.expectedAutoZoomCount, descriptorIn(authored())["expectedAutoZoomCount"].get<int>());
    for (const auto& name : fileNames) EXPECT_EQ(bytesOf(shared.folder / name), bytesOf(authored() / name)) << name;

    TestSupport::TempDir mine;
    TestSupport::EditorFixtureFiles copy = TestSupport::copyEditorFixture(mine.path());
    EXPECT_EQ(bytesOf(copy.screenVideo), bytesOf(shared.screenVideo));
    EXPECT_EQ(copy.descriptor, mine / "fixture.json");
}

// A folder that cannot be made or written: the error, status 1, and nothing written.
TEST(EditorFixtureCLI, UnusableFolderFailsWithoutWriting) {
    TestSupport::TempDir scratch;
    std::filesystem::path file = scratch / "not-a-folder";
    std::ofstream(file) << "keep";
    // Root may write anywhere an ordinary folder allows, but not into /proc.
    std::filesystem::path unwritable = scratch / "read-only";
    if (geteuid() == 0) {
        unwritable = "/proc";
    } else {
        std::filesystem::create_directory(unwritable);
        std::filesystem::permissions(unwritable,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    for (const std::filesystem::path& folder : {file, file / "below", unwritable}) {
        TestSupport::Finished finished = runPallimor({"author-e1-fixture", QString::fromStdString(folder.string())});
        EXPECT_EQ(finished.status, 1) << folder;
        EXPECT_EQ(finished.standardOutput.find("writing cursor"), std::string::npos) << finished.standardOutput;
        // Qt may warn first (of the runtime folder, say): the mode's own line is one of stderr's lines.
        EXPECT_TRUE(hasLineStarting(finished.standardError, "author-e1-fixture failed: ")) << finished.standardError;
        for (const auto& name : fileNames) EXPECT_FALSE(std::filesystem::exists(folder / name)) << folder / name;
    }
    EXPECT_EQ(bytesOf(file), "keep");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), geteuid() == 0 ? 1 : 2);
}

} // namespace
