// Planning a voiceover take: its name, its fresh source id, its files and marker, the markers found beside a
// recording, and the rule that a marker goes only once its take is saved.

#include "Editor/Audio/VoiceoverTakeMarker.h"
#include "Editor/Audio/VoiceoverTakes.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Platform/foundation/Json.h"
#include "tests/support/BlockOn.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

using namespace Editor;
namespace fs = std::filesystem;

namespace {

TimelineAudioSource audioSource(std::string id, std::string name,
                                TimelineAudioSource::Kind kind = TimelineAudioSource::Kind::voiceover) {
    return {std::move(id), kind, "m4a", std::move(name)};
}

TimelineEditSnapshot withSources(std::vector<TimelineAudioSource> sources) {
    TimelineEditSnapshot snapshot;
    snapshot.audioSources = SharedList<TimelineAudioSource>(std::move(sources));
    return snapshot;
}

void touch(const fs::path& path, const std::string& content = "") { std::ofstream(path) << content; }

// Draws the given ids in turn.
std::function<std::string()> drawing(std::vector<std::string> ids) {
    auto next = std::make_shared<std::size_t>(0);
    return [ids = std::move(ids), next] { return ids.at((*next)++); };
}

} // namespace

TEST(VoiceoverTakeName, TheHighestTakeNumberDecides) {
    using Kind = TimelineAudioSource::Kind;
    struct Case {
        std::vector<TimelineAudioSource> sources;
        std::string next;
    };
    std::vector<Case> cases{
        {{}, "Voiceover 1"},
        {{audioSource("a", "Voiceover 2"), audioSource("b", "Voiceover 7")}, "Voiceover 8"},
        {{audioSource("a", "Voiceover 03")}, "Voiceover 4"},
        {{audioSource("a", "Voiceover +4")}, "Voiceover 5"},
        {{audioSource("a", "Voiceover 2b"), audioSource("b", "Voiceover "), audioSource("c", "voiceover 5"),
          audioSource("d", "Voiceover5"), audioSource("e", "A voiceover"), audioSource("f", "Voiceover +"),
          audioSource("g", "Voiceover  3")},
         "Voiceover 1"},
        {{audioSource("a", "Voiceover 9", Kind::file)}, "Voiceover 1"},
        {{audioSource("a", "Voiceover 99999999999999999999")}, "Voiceover 1"}, // beyond 64 bits: not a number
        // The next name neither overflows nor goes below 1.
        {{audioSource("a", "Voiceover 9223372036854775807")}, "Voiceover 9223372036854775807"},
        {{audioSource("a", "Voiceover 9223372036854775806")}, "Voiceover 9223372036854775807"},
        {{audioSource("a", "Voiceover -5")}, "Voiceover 1"},
        {{audioSource("a", "Voiceover -9223372036854775808")}, "Voiceover 1"},
    };
    for (const Case& c : cases) {
        std::string names;
        for (const auto& source : c.sources) names += "[" + source.displayName + "]";
        EXPECT_EQ(VoiceoverTakes::nextName(withSources(c.sources)), c.next) << names;
    }
}

TEST(VoiceoverTakeMarkerFile, IsCompactNameThenStartAndReadsBackByKey) {
    VoiceoverTakeMarker marker{"Voiceover 3", 12.5};
    EXPECT_EQ(marker.encoded(), R"({"name":"Voiceover 3","start":12.5})");
    EXPECT_EQ(VoiceoverTakeMarker::decoded(marker.encoded()), marker);
    // The start reads back as the very same double.
    VoiceoverTakeMarker awkward{"Voiceover 1", 0.1 + 0.2};
    EXPECT_EQ(VoiceoverTakeMarker::decoded(awkward.encoded())->start, 0.1 + 0.2);

    EXPECT_EQ(VoiceoverTakeMarker::decoded(R"({"extra":[1],"start":4,"name":"Voiceover 3"})"),
              (VoiceoverTakeMarker{"Voiceover 3", 4.0}));
    for (std::string bad :
         {"", "not json", "[]", R"({"name":"Voiceover 3"})", R"({"start":4})", R"({"name":3,"start":4})",
          R"({"name":"V","start":"4"})", R"({"name":"V","start":null})", R"({"name":"V","start":1e999})"})
        EXPECT_EQ(VoiceoverTakeMarker::decoded(bad), std::nullopt) << bad;

    EXPECT_THROW((VoiceoverTakeMarker{"Voiceover 1", std::numeric_limits<double>::infinity()}.encoded()),
                 Platform::JsonError);
}

TEST(VoiceoverTakePlan, NamesItsFilesBesideTheRecordingAndStartsAtZeroOrLater) {
    TestSupport::TempDir folder;
    fs::path primary = folder / "screen.mp4";
    auto snapshot = withSources({audioSource("aaaaaaaa", "Voiceover 2")});

    VoiceoverTakePlan plan = VoiceoverTakes::plan(snapshot, primary, 12.5, drawing({"ab12cd34"}));
    EXPECT_EQ(plan.sourceID, "ab12cd34");
    EXPECT_EQ(plan.name, "Voiceover 3");
    EXPECT_EQ(plan.start, 12.5);
    EXPECT_EQ(plan.fileURL, folder / "screen.source-ab12cd34.m4a");
    EXPECT_EQ(plan.markerURL, folder / "screen.source-ab12cd34.take.json");
    EXPECT_EQ(plan.markerData, R"({"name":"Voiceover 3","start":12.5})");
    EXPECT_TRUE(fs::is_empty(folder.path())) << "planning writes nothing";

    for (double time : {-3.0, std::nan("")}) {
        VoiceoverTakePlan early = VoiceoverTakes::plan(snapshot, primary, time);
        EXPECT_EQ(early.start, 0);
        EXPECT_EQ(VoiceoverTakeMarker::decoded(early.markerData)->start, 0);
    }
    EXPECT_THROW(VoiceoverTakes::plan(snapshot, primary, std::numeric_limits<double>::infinity()), Platform::JsonError);

    // Two plans without a commit between them share the name, never the id.
    auto first = VoiceoverTakes::plan(snapshot, primary, 0);
    auto second = VoiceoverTakes::plan(snapshot, primary, 0);
    EXPECT_EQ(first.name, second.name);
    EXPECT_NE(first.sourceID, second.sourceID);
    for (const auto& drawn : {first.sourceID, second.sourceID, VoiceoverTakes::randomSourceID()}) {
        EXPECT_EQ(drawn.size(), 8u);
        EXPECT_EQ(drawn.find_first_not_of("0123456789abcdef"), std::string::npos) << drawn;
    }
}

TEST(VoiceoverTakePlan, DrawsAgainForAnIdInUseOrATakeFileOnDisk) {
    TestSupport::TempDir folder;
    fs::path primary = folder / "screen.mp4";
    auto snapshot = withSources({audioSource("11111111", "Music", TimelineAudioSource::Kind::file)});
    TimelineSource video;
    video.id = "22222222";
    snapshot.sources = SharedList<TimelineSource>({video});
    touch(folder / "screen.source-33333333.m4a");
    fs::create_symlink(folder / "nowhere", folder / "screen.source-44444444.m4a");
    // Only the sound file counts on disk: a marker or a transcript alone leaves the id free.
    touch(folder / "screen.source-55555555.take.json");

    auto draw = drawing({"11111111", "22222222", "33333333", "44444444", "55555555"});
    EXPECT_EQ(VoiceoverTakes::freshSourceID(snapshot, primary, draw), "55555555");
}

TEST(VoiceoverTakeMarkers, FindsThisRecordingsMarkersInNameOrder) {
    TestSupport::TempDir folder;
    fs::path primary = folder / "screen.mp4";
    for (std::string name : {"screen.source-ff000000.take.json", "screen.source-ab12cd34.take.json",
                             "screen.source-.take.json", "screen.source-a.b.take.json", "screen.source-ab12cd34.m4a",
                             "other.source-cd000000.take.json", "screen.source-primary.take.json",
                             "screen.source-Ab000000.take.json", "screen.source-ab12cd34.transcript-audio.json"})
        touch(folder / name);

    std::vector<ProjectSourceFiles::TakeMarkerFile> expected{{"Ab000000", folder / "screen.source-Ab000000.take.json"},
                                                             {"ab12cd34", folder / "screen.source-ab12cd34.take.json"},
                                                             {"ff000000", folder / "screen.source-ff000000.take.json"}};
    EXPECT_EQ(ProjectSourceFiles::takeMarkers(primary), expected);
    EXPECT_TRUE(ProjectSourceFiles::takeMarkers(folder / "missing" / "screen.mp4").empty());
}

TEST(VoiceoverTakeMarkers, GoOnlyOnceTheirTakeIsSaved) {
    TestSupport::TempDir folder;
    fs::path first = folder / "a.take.json";
    fs::path second = folder / "b.take.json";
    auto saving = [](bool outcome) { return [outcome]() -> QCoro::Task<bool> { co_return outcome; }; };

    touch(first);
    touch(second);
    EXPECT_FALSE(TestSupport::blockOn(VoiceoverTakes::removeMarkersOnceSaved(saving(false), {first, second})));
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));

    fs::remove(second); // a marker already gone is no failure
    EXPECT_TRUE(TestSupport::blockOn(VoiceoverTakes::removeMarkersOnceSaved(saving(true), {first, second})));
    EXPECT_FALSE(fs::exists(first));
}

TEST(VoiceoverTakeCleanup, ATakeFollowsTheLastTakeOnTheVoiceRow) {
    auto clip = [](std::string source, std::optional<bool> cleanup) {
        TimelineAudioClip made;
        made.id = QUuid::createUuid();
        made.source = std::move(source);
        made.sourceEnd = 1;
        made.voiceCleanup = cleanup;
        return made;
    };
    TimelineEditSnapshot snapshot =
        withSources({audioSource("first", "Voiceover 1"), audioSource("second", "Voiceover 2"),
                     audioSource("music", "Song", TimelineAudioSource::Kind::file), audioSource("new", "Voiceover 3")});
    EXPECT_FALSE(VoiceoverTakes::inheritsVoiceCleanup(snapshot, "new"));

    snapshot.audioClips = SharedList<TimelineAudioClip>({clip("first", true), clip("second", std::nullopt)});
    EXPECT_FALSE(VoiceoverTakes::inheritsVoiceCleanup(snapshot, "new")) << "the latest take has it off";
    snapshot.audioClips = SharedList<TimelineAudioClip>({clip("first", true), clip("music", true)});
    EXPECT_TRUE(VoiceoverTakes::inheritsVoiceCleanup(snapshot, "new")) << "a take without clips is passed over";
    snapshot.audioClips = SharedList<TimelineAudioClip>({clip("first", false), clip("new", true)});
    EXPECT_FALSE(VoiceoverTakes::inheritsVoiceCleanup(snapshot, "new")) << "the take itself never counts";
}
