#include "app/Editor/Window/EditorFixture.h"

#include "Platform/files/FileWriting.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <limits>

namespace {

using App::EditorFixture;
using App::EditorFixtureDescriptor;

EditorFixtureDescriptor bare() {
    EditorFixtureDescriptor descriptor;
    descriptor.sourceName = "Take";
    descriptor.screenVideo = "take.mp4";
    descriptor.micAudioStatus = App::MicAudioStatus::silent;
    descriptor.durationSeconds = 6;
    descriptor.expectedAutoZoomCount = 2;
    return descriptor;
}

TEST(EditorFixtureDescriptor, OptionalKeysAreLeftOutAndReadBackAbsent) {
    auto json = bare().toJSON();
    EXPECT_FALSE(json.contains("cursorTelemetry"));
    EXPECT_FALSE(json.contains("facecam"));
    EXPECT_FALSE(json.contains("facecamOffsetMs"));
    EXPECT_EQ(json["micAudioStatus"], "silent");
    EXPECT_EQ(EditorFixtureDescriptor::fromJSON(json), bare());

    auto withOffset = bare();
    withOffset.facecamOffsetMs = 0;
    EXPECT_EQ(withOffset.toJSON()["facecamOffsetMs"], 0) << "an offset of 0 is present, unlike none";
    EXPECT_EQ(EditorFixtureDescriptor::fromJSON(withOffset.toJSON()), withOffset);
}

TEST(EditorFixtureDescriptor, ReadsLeniently) {
    auto json = bare().toJSON();
    json["facecamOffsetMs"] = nullptr;
    json["durationSeconds"] = -3;
    auto read = EditorFixtureDescriptor::fromJSON(json);
    EXPECT_FALSE(read.facecamOffsetMs);
    EXPECT_EQ(read.durationSeconds, -3) << "no field is range-tested";
}

TEST(EditorFixtureDescriptor, RefusesWhatIsNotADescriptor) {
    const std::vector<std::function<void(nlohmann::json&)>> spoilers = {
        [](auto& json) { json["micAudioStatus"] = "muted"; },
        [](auto& json) { json.erase("screenVideo"); },
        [](auto& json) { json["expectedAutoZoomCount"] = 1.5; },
        [](auto& json) { json["sourceName"] = 3; },
    };
    for (const auto& spoil : spoilers) {
        auto json = bare().toJSON();
        spoil(json);
        EXPECT_THROW(EditorFixtureDescriptor::fromJSON(json), Platform::JsonError) << json.dump();
    }
}

TEST(EditorFixture, ReadsTheAuthoredFixture) {
    const auto& files = TestSupport::editorFixture();
    auto fixture = TestSupport::blockOn(EditorFixture::read(files.folder));
    EXPECT_EQ(fixture.screenVideoURL(), files.screenVideo);
    EXPECT_EQ(fixture.descriptor.expectedAutoZoomCount, files.expectedAutoZoomCount);
    EXPECT_EQ(fixture.file(*fixture.descriptor.facecam), files.facecam);
    auto opening = fixture.opening();
    EXPECT_EQ(opening.screenVideo, files.screenVideo);
    EXPECT_TRUE(opening.hasFacecam);
    EXPECT_FALSE(opening.initialCursorVisible);
    EXPECT_FALSE(opening.initialHighlightClicks) << "without the cursor's setting, the clicks' is not used";
}

// A descriptor can only name files inside its own folder: a path, a parent or the folder itself is refused.
TEST(EditorFixture, NamesOutsideTheFolderAreRefused) {
    TestSupport::TempDir temp;
    std::filesystem::create_directories(temp / "fixture");
    { std::ofstream(temp / "outside.mp4") << "x"; }
    for (const char* name : {"../outside.mp4", "/etc/passwd", "sub/take.mp4", "..", ".", ""}) {
        auto descriptor = bare();
        descriptor.screenVideo = name;
        Platform::writeAtomically(temp / "fixture" / "fixture.json", Platform::dumpDocument(descriptor.toJSON()));
        EXPECT_THROW(TestSupport::blockOn(EditorFixture::read(temp / "fixture")), EditorFixture::FixtureError) << name;
    }
    auto descriptor = bare();
    descriptor.facecam = "../outside.mp4";
    { std::ofstream(temp / "fixture" / "take.mp4") << "x"; }
    Platform::writeAtomically(temp / "fixture" / "fixture.json", Platform::dumpDocument(descriptor.toJSON()));
    EXPECT_THROW(TestSupport::blockOn(EditorFixture::read(temp / "fixture")), EditorFixture::FixtureError);
}

// The media a fixture names are opened only as regular files: a FIFO would hang the editor's opening, a link could
// lead anywhere. A companion that is simply missing is no error.
TEST(EditorFixture, NamedMediaMustBeRegularFiles) {
    TestSupport::TempDir temp;
    auto descriptor = bare();
    descriptor.facecam = "take.facecam.mov";
    Platform::writeAtomically(temp / "fixture.json", Platform::dumpDocument(descriptor.toJSON()));
    { std::ofstream(temp / "elsewhere.mp4") << "x"; }

    std::filesystem::create_symlink(temp / "elsewhere.mp4", temp / "take.mp4");
    EXPECT_THROW(TestSupport::blockOn(EditorFixture::read(temp.path())), EditorFixture::FixtureError) << "a link";
    std::filesystem::remove(temp / "take.mp4");
    ASSERT_EQ(::mkfifo((temp / "take.mp4").c_str(), 0600), 0);
    EXPECT_THROW(TestSupport::blockOn(EditorFixture::read(temp.path())), EditorFixture::FixtureError) << "a FIFO";
    std::filesystem::remove(temp / "take.mp4");
    EXPECT_THROW(TestSupport::blockOn(EditorFixture::read(temp.path())), EditorFixture::FixtureError) << "missing";

    { std::ofstream(temp / "take.mp4") << "x"; }
    EXPECT_NO_THROW(TestSupport::blockOn(EditorFixture::read(temp.path()))) << "the facecam may be missing";
    ASSERT_EQ(::mkfifo((temp / "take.facecam.mov").c_str(), 0600), 0);
    EXPECT_THROW(TestSupport::blockOn(EditorFixture::read(temp.path())), EditorFixture::FixtureError) << "FIFO facecam";
}

TEST(EditorFixture, TheCommittedFixtureLiesInTheSourceTree) {
    EXPECT_EQ(EditorFixture::committedBundleDirectory().filename(), "EditorE1");
    EXPECT_EQ(EditorFixture::committedBundleDirectory().parent_path().filename(), "fixtures");
}

TEST(EditorFixture, ATakeOpensByItsFileNamesInItsFolder) {
    CaptureEngine::RecordingArtifacts take;
    take.screenVideo = "/videos/Recording 2025-01-31T09-05-00Z.mp4";
    take.cursorTelemetry = std::filesystem::path("/videos/Recording 2025-01-31T09-05-00Z.cursor.json");
    take.facecam = std::filesystem::path("/videos/Recording 2025-01-31T09-05-00Z.facecam.mov");
    take.facecamOffsetMs = 120;
    take.warnings = {"a warning that stays with the take"};
    EditorFixture fixture = EditorFixture::forRecording(take);
    EXPECT_EQ(fixture.descriptor.sourceName, "Recording 2025-01-31T09-05-00Z");
    EXPECT_EQ(fixture.descriptor.screenVideo, "Recording 2025-01-31T09-05-00Z.mp4");
    EXPECT_EQ(fixture.descriptor.cursorTelemetry, "Recording 2025-01-31T09-05-00Z.cursor.json");
    EXPECT_EQ(fixture.descriptor.facecam, "Recording 2025-01-31T09-05-00Z.facecam.mov");
    EXPECT_EQ(fixture.descriptor.facecamOffsetMs, 120);
    EXPECT_EQ(fixture.descriptor.micAudioStatus, App::MicAudioStatus::audible);
    EXPECT_EQ(fixture.descriptor.durationSeconds, 0);
    EXPECT_EQ(fixture.descriptor.expectedAutoZoomCount, 0);
    EXPECT_EQ(fixture.directory, "/videos");
    EXPECT_EQ(fixture.projectId, std::nullopt);
    EXPECT_EQ(fixture.initialCursorVisible, std::nullopt);

    CaptureEngine::RecordingArtifacts bare;
    bare.screenVideo = "/videos/a.b.mp4";
    EditorFixture plain = EditorFixture::forRecording(bare);
    EXPECT_EQ(plain.descriptor.sourceName, "a.b") << "only the last extension goes";
    EXPECT_EQ(plain.descriptor.cursorTelemetry, std::nullopt);
    EXPECT_EQ(plain.descriptor.facecam, std::nullopt);
}

TEST(EditorFixture, AProjectIsNamedByItsScreenVideoWhateverItsRecordSays) {
    Editor::RecordingHandoffFields record{"/p/take.mp4", "/p/take.cursor.json", std::nullopt, int64_t{1} << 40,
                                          "Renamed long ago"};
    EditorFixture fixture = EditorFixture::forProject(record, "ID-1");
    EXPECT_EQ(fixture.descriptor.sourceName, "take");
    EXPECT_EQ(fixture.descriptor.cursorTelemetry, "take.cursor.json");
    EXPECT_EQ(fixture.descriptor.facecam, std::nullopt);
    EXPECT_EQ(fixture.descriptor.facecamOffsetMs, std::numeric_limits<int>::max()) << "held, never wrapped";
    EXPECT_EQ(fixture.projectId, "ID-1");
    EXPECT_EQ(fixture.screenVideoURL(), "/p/take.mp4");
}

} // namespace
