#include "Editor/Project/ProjectSourceFiles.h"

#include <gtest/gtest.h>

using namespace Editor;
namespace Files = Editor::ProjectSourceFiles;
namespace fs = std::filesystem;

namespace {

const fs::path primary = "/p/Take.mp4";

TimelineSource video(std::string id, std::string extension) {
    TimelineSource source;
    source.id = std::move(id);
    source.fileExtension = std::move(extension);
    return source;
}

TimelineAudioSource audio(std::string id, std::string extension) {
    TimelineAudioSource source;
    source.id = std::move(id);
    source.fileExtension = std::move(extension);
    return source;
}

} // namespace

TEST(ProjectSourceFiles, NamesEveryCompanionBesideTheRecording) {
    EXPECT_EQ(Files::stem(primary, "1a2b3c4d"), fs::path("/p/Take.source-1a2b3c4d"));
    EXPECT_EQ(Files::videoFile(primary, video("1a2b3c4d", "mov")), fs::path("/p/Take.source-1a2b3c4d.mov"));
    EXPECT_EQ(Files::audioFile(primary, audio("take_2", "m4a")), fs::path("/p/Take.source-take_2.m4a"));
    EXPECT_EQ(Files::facecamMovie(primary, "ab"), fs::path("/p/Take.source-ab.facecam.mov"));
    EXPECT_EQ(Files::cursorTelemetry(primary, "ab"), fs::path("/p/Take.source-ab.cursor.json"));
    EXPECT_EQ(Files::takeMarker(primary, "ab"), fs::path("/p/Take.source-ab.take.json"));
    EXPECT_EQ(Files::cleanedVoice(primary, "primary"), fs::path("/p/Take.source-primary.voice-clean.m4a"));
    EXPECT_EQ(Files::cleanedVoice(primary, "ab"), fs::path("/p/Take.source-ab.voice-clean.m4a"));
    EXPECT_EQ(Files::transcriptCache("/p/screen.mp4", "primary", TimelineTranscriptTrack::system),
              fs::path("/p/screen.source-primary.transcript-system.json"));
    EXPECT_EQ(Files::transcriptCache(primary, "ab", TimelineTranscriptTrack::audio),
              fs::path("/p/Take.source-ab.transcript-audio.json"));
    EXPECT_EQ(Files::recordingFacecamMovie("/p/My.Take.mp4"), fs::path("/p/My.Take.facecam.mov"));
    EXPECT_EQ(Files::recordingCursorTelemetry(primary), fs::path("/p/Take.cursor.json"));
    // A name with dots keeps them: only the last extension goes.
    EXPECT_EQ(Files::stem("/p/My.Take.mp4", "x"), fs::path("/p/My.Take.source-x"));
}

TEST(ProjectSourceFiles, RefusesIdsAndExtensionsThatCouldNameAnythingElse) {
    std::string longest(64, 'a');
    for (const std::string& id : std::vector<std::string>{"", "../../etc/passwd", "a/b", "..", ".", "a.b", "a b", "é",
                                                          std::string(65, 'a'), std::string("a\0b", 3), "a\nb"}) {
        EXPECT_FALSE(Files::isValidKey(id)) << id;
        EXPECT_EQ(Files::stem(primary, id), std::nullopt) << id;
        EXPECT_EQ(Files::videoFile(primary, video(id, "mp4")), std::nullopt) << id;
        EXPECT_EQ(Files::facecamMovie(primary, id), std::nullopt) << id;
        EXPECT_EQ(Files::transcriptCache(primary, id, TimelineTranscriptTrack::mic), std::nullopt) << id;
    }
    EXPECT_TRUE(Files::isAddedSourceID(longest));
    EXPECT_TRUE(Files::isAddedSourceID("A-z_09"));
    // "primary" names the recording's own companions, never an added source.
    EXPECT_FALSE(Files::isAddedSourceID("primary"));
    EXPECT_EQ(Files::audioFile(primary, audio("primary", "m4a")), std::nullopt);
    EXPECT_EQ(Files::takeMarker(primary, "primary"), std::nullopt);

    for (std::string extension : {"", "MP4", "avi", "mp4/../../x", "json", "m4a"})
        EXPECT_EQ(Files::videoFile(primary, video("ab", extension)), std::nullopt) << extension;
    for (std::string extension : {"mp4", "M4A", "wav/..", "flac"})
        EXPECT_EQ(Files::audioFile(primary, audio("ab", extension)), std::nullopt) << extension;
    for (auto extension : Files::audioExtensions)
        EXPECT_TRUE(Files::audioFile(primary, audio("ab", std::string(extension)))) << extension;
    // A recording path that names no file has no companions.
    EXPECT_EQ(Files::stem("/p/", "ab"), std::nullopt);
}

TEST(ProjectSourceFiles, CopiesInProgressKeepTheirLastExtension) {
    EXPECT_EQ(Files::incompletePath("/p/T.source-ab.mp4"), fs::path("/p/T.source-ab.incomplete.mp4"));
    EXPECT_EQ(Files::incompletePath("/p/T.source-ab.facecam.mov"), fs::path("/p/T.source-ab.facecam.incomplete.mov"));
    EXPECT_EQ(Files::incompletePath("/p/T.source-ab.cursor.json"), fs::path("/p/T.source-ab.cursor.incomplete.json"));
}
