#include "app/UI/Editor/EditorFixture.h"

#include "Platform/Json.h"

#include <gtest/gtest.h>

using App::EditorFixture;
using App::EditorFixtureDescriptor;

namespace {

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
    EXPECT_EQ(fixture.screenVideoPath(), "/p/take.mp4");
}

TEST(EditorFixture, DescriptorNamesOnlyFilesOfItsFolder) {
    auto document = [](const std::string& screenVideo) {
        return R"({"sourceName":"Demo","screenVideo":")" + screenVideo +
               R"(","micAudioStatus":"silent","durationSeconds":6,"expectedAutoZoomCount":4})";
    };
    auto read = EditorFixtureDescriptor::fromJson(document("demo.mp4"));
    EXPECT_EQ(read.screenVideo, "demo.mp4");
    EXPECT_EQ(read.micAudioStatus, App::MicAudioStatus::silent);
    EXPECT_EQ(read.expectedAutoZoomCount, 4);
    for (const char* bad : {"../elsewhere.mp4", "/etc/passwd", "sub/demo.mp4", "..", ""})
        EXPECT_THROW(EditorFixtureDescriptor::fromJson(document(bad)), Platform::JsonError) << bad;
    EXPECT_THROW(EditorFixtureDescriptor::fromJson(R"({"sourceName":"Demo"})"), Platform::JsonError);
}

} // namespace
