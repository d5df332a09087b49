#include "Editor/Project/ProjectSourceFiles.h"
#include "Platform/files/TakeCompanions.h"
#include "Platform/files/TemporarySibling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

// Whatever the take's name (up to the longest a movie's can be), every file the editor keeps beside it, and the copy
// in progress and the temporary of each, has a name a folder holds, begins as the take's files are found, and is
// the key's own. A name that fits whole keeps the take's whole name, as before: an existing take's files are found.
TEST(ProjectSourceFiles, EveryNameFitsAFileNameWhateverTheTakesLength) {
    std::string accented;
    for (int i = 0; i < 112; ++i) accented += "\u00E9";
    const std::string longestKey(64, 'k');
    const std::vector<std::string> bases{"Take",         std::string(160, 'a'), std::string(200, 'a'),
                                         accented + "a", std::string(225, 'a'), std::string(251, 'a')};
    for (const std::string& base : bases) {
        SCOPED_TRACE(std::to_string(base.size()) + "-byte base");
        const fs::path take = fs::path("/p") / (base + ".mp4");
        const auto prefixes = Platform::takeCompanions.addedSourcePrefixes(take);
        std::set<fs::path> names;
        for (const std::string& key : {std::string("1a2b3c4d"), longestKey}) {
            const std::vector<std::optional<fs::path>> files{
                Files::videoFile(take, video(key, "mp4")),
                Files::audioFile(take, audio(key, "m4a")),
                Files::facecamMovie(take, key),
                Files::cursorTelemetry(take, key),
                Files::takeMarker(take, key),
                Files::cleanedVoice(take, key),
                Files::cleanedVoice(take, Files::primaryKey),
                Files::transcriptCache(take, key, TimelineTranscriptTrack::system),
                Files::transcriptCache(take, Files::primaryKey, TimelineTranscriptTrack::system),
            };
            for (const auto& file : files) {
                ASSERT_TRUE(file);
                const std::string name = file->filename().string();
                SCOPED_TRACE(name);
                EXPECT_EQ(file->parent_path(), take.parent_path());
                EXPECT_LE(name.size(), 255u);
                EXPECT_LE(Files::incompletePath(*file).filename().string().size(), 255u);
                EXPECT_LE(Platform::temporarySibling(*file).filename().string().size(), 255u);
                auto prefix = std::find_if(prefixes.begin(), prefixes.end(),
                                           [&](const std::string& each) { return name.starts_with(each); });
                ASSERT_NE(prefix, prefixes.end());
                const std::string whole = base + ".source-" + name.substr(prefix->size());
                if (whole.size() <= 255) {
                    EXPECT_EQ(name, whole) << "a name that fits keeps the take's whole name";
                }
                names.insert(*file);
            }
        }
        EXPECT_EQ(names.size(), 16u) << "each key's files are its own";
    }
}
