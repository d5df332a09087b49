// Which audio tracks of a project need transcripts, under which names and cache files; which of them are missing;
// the share captions' file and language; who speaks each transcript.

#include "Editor/Captions/CaptionLayout.h"
#include "Editor/Captions/CaptionTargets.h"
#include "Editor/Captions/ShareCaptions.h"
#include "Editor/Captions/TranscriptSpeakers.h"
#include "Platform/files/FileReading.h"
#include "tests/Editor/CaptionTestSupport.h"
#include "tests/Editor/VoiceTestMedia.h"

#include <gtest/gtest.h>

using namespace Editor;
using Track = TimelineTranscriptTrack;
namespace fs = std::filesystem;

namespace {

struct Named {
    std::string source;
    Track track;
    int trackIndex;
    std::string name;
    std::string cache; // file name

    bool operator==(const Named&) const = default;
};

std::vector<Named> named(const std::vector<CaptionTarget>& targets) {
    std::vector<Named> result;
    for (const auto& t : targets) result.push_back({t.source, t.track, t.trackIndex, t.name, t.cache.filename()});
    return result;
}

TimelineClip clipOf(std::optional<std::string> source) {
    TimelineClip clip = TimelineTest::clip(0, 1);
    clip.source = std::move(source);
    return clip;
}

class CaptionTargetsTest : public ::testing::Test {
protected:
    TestSupport::TempDir folder;
    fs::path primary = folder / "screen.mp4";
};

} // namespace

TEST_F(CaptionTargetsTest, ARecordingGivesOneMicrophoneAndOneSystemAudioTarget) {
    VoiceTestMedia::writeRecording(primary, {1, 2, 1});
    auto targets = CaptionTargets::list(primary, 1.0, TimelineEditSnapshot());
    std::vector<Named> expected{
        {"primary", Track::mic, 0, "the recording (microphone)", "screen.source-primary.transcript-mic.json"},
        {"primary", Track::system, 1, "the recording (system audio)", "screen.source-primary.transcript-system.json"}};
    EXPECT_EQ(named(targets), expected);
    EXPECT_EQ(targets[0].url, primary);
    EXPECT_EQ(targets[1].cache, folder / "screen.source-primary.transcript-system.json");
}

TEST_F(CaptionTargetsTest, AddedSourcesCountWhilePlayedAndPresent) {
    VoiceTestMedia::writeRecording(primary, {1});
    VoiceTestMedia::writeRecording(folder / "screen.source-rec1.mp4", {2, 1});
    VoiceTestMedia::writeRecording(folder / "screen.source-file1.mov", {2, 1});
    VoiceTestMedia::writeRecording(folder / "screen.source-unplayed.mp4", {1});
    std::ofstream(folder / "screen.source-take1.m4a") << "sound";
    std::ofstream(folder / "screen.source-take2.m4a") << "sound";
    std::ofstream(folder / "screen.source-take2.take.json") << "{}";
    std::ofstream(folder / "screen.source-song.m4a") << "sound";

    TimelineEditSnapshot snapshot;
    // No clip plays the recording itself.
    snapshot.clipList = SharedList<TimelineClip>({clipOf("rec1"), clipOf("file1"), clipOf("gone"), clipOf("unknown")});
    snapshot.sources =
        SharedList<TimelineSource>({{"unplayed", TimelineSource::Kind::recording, "mp4", std::nullopt, "Unplayed"},
                                    {"file1", TimelineSource::Kind::file, "mov", std::nullopt, "Clip"},
                                    {"gone", TimelineSource::Kind::file, "mp4", std::nullopt, "Gone"},
                                    {"rec1", TimelineSource::Kind::recording, "mp4", std::nullopt, "Monday"}});
    using Kind = TimelineAudioSource::Kind;
    snapshot.audioSources = SharedList<TimelineAudioSource>({{"take1", Kind::voiceover, "m4a", "Voiceover 1"},
                                                             {"take2", Kind::voiceover, "m4a", "Voiceover 2"},
                                                             {"song", Kind::file, "m4a", "Song"},
                                                             {"missing", Kind::file, "m4a", "Missing"}});
    snapshot.audioClips = SharedList<TimelineAudioClip>({TimelineTest::audioClip(0, 0, 1, 1, 1, "take1"),
                                                         TimelineTest::audioClip(1, 0, 1, 2, 1, "take2"),
                                                         TimelineTest::audioClip(2, 0, 1, 3, 1, "missing")});
    // Music clips never need captions.
    snapshot.musicClips = SharedList<TimelineAudioClip>({TimelineTest::audioClip(0, 0, 1, 4, 1, "song")});

    std::vector<Named> expected{
        {"file1", Track::audio, 0, "Clip", "screen.source-file1.transcript-audio.json"},
        {"rec1", Track::system, 0, "Monday (system audio)", "screen.source-rec1.transcript-system.json"},
        {"rec1", Track::mic, 1, "Monday (microphone)", "screen.source-rec1.transcript-mic.json"},
        {"take1", Track::audio, 0, "Voiceover 1", "screen.source-take1.transcript-audio.json"}};
    EXPECT_EQ(named(CaptionTargets::list(primary, 1.0, snapshot)), expected);
}

TEST_F(CaptionTargetsTest, ATargetIsMissingUntilItsOwnSourceAndTrackHaveATranscript) {
    VoiceTestMedia::writeRecording(primary, {1, 2});
    auto targets = CaptionTargets::list(primary, 1.0, TimelineEditSnapshot());
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(CaptionTargets::missing(targets, std::nullopt), targets);

    TimelineCaptions captions;
    captions.setTranscript(CaptionTest::transcript({}, "primary", Track::system));
    captions.setTranscript(CaptionTest::transcript({}, "other", Track::mic));
    EXPECT_EQ(CaptionTargets::missing(targets, captions), std::vector<CaptionTarget>{targets[0]});
    captions.setTranscript(CaptionTest::transcript({}, "primary", Track::mic));
    EXPECT_TRUE(CaptionTargets::missing(targets, captions).empty());
}

TEST(ShareCaptions, TheLanguageWithTheMostWordsLabelsTheFile) {
    TestSupport::TempDir folder;
    auto words = [](int count) { return CaptionTest::evenWords(std::vector<int>(std::size_t(count), 4)); };
    TimelineCaptions captions;
    EXPECT_EQ(ShareCaptions::language(captions), "en-US");
    captions.setTranscript({"primary", Track::mic, "de-DE", words(3)});
    captions.setTranscript({"a", Track::audio, "fr-FR", words(2)});
    captions.setTranscript({"b", Track::audio, "fr-FR", words(2)});
    EXPECT_EQ(ShareCaptions::language(captions), "fr-FR") << "summed over transcripts";
    captions.setTranscript({"c", Track::audio, "de-DE", words(1)});
    EXPECT_EQ(ShareCaptions::language(captions), "de-DE") << "a tie goes to the first tag";

    auto file = folder / "share.vtt";
    TimelineEditSnapshot snapshot = CaptionTest::snapshotWith({{"primary", Track::mic, "de-DE", words(3)}});
    auto blocks = CaptionLayout::blocks(snapshot, TimelineExportEditPlan::build(10, snapshot));
    ASSERT_FALSE(blocks.empty());
    TimelineCaptions off = *snapshot.captions;
    off.on = false;
    EXPECT_EQ(ShareCaptions::write(file, blocks, off), std::nullopt);
    EXPECT_EQ(ShareCaptions::write(file, {}, *snapshot.captions), std::nullopt);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ShareCaptions::write(file, blocks, *snapshot.captions), "de-DE");
    EXPECT_EQ(Platform::readRegularFile(file, Platform::LinkPolicy::refuse).rfind("WEBVTT", 0), 0u);
}

TEST(TranscriptSpeakers, NamesEachTranscriptsSpeaker) {
    TimelineEditSnapshot snapshot;
    snapshot.sources = SharedList<TimelineSource>({{"clip", TimelineSource::Kind::file, "mp4", std::nullopt, "Demo"}});
    snapshot.audioSources =
        SharedList<TimelineAudioSource>({{"take", TimelineAudioSource::Kind::voiceover, "m4a", "Voiceover 2"}});
    struct Case {
        std::string source;
        Track track;
        std::string speaker;
    };
    for (const Case& c : std::vector<Case>{{"primary", Track::mic, "You"},
                                           {"primary", Track::system, "Computer audio"},
                                           {"clip", Track::mic, "You"},
                                           {"clip", Track::audio, "Demo"},
                                           {"gone", Track::audio, "Video"},
                                           {"take", Track::mic, "Voiceover 2"},
                                           {"take", Track::audio, "Voiceover 2"}})
        EXPECT_EQ(TranscriptSpeakers::name(snapshot, c.source, c.track), c.speaker) << c.source;

    snapshot.captions = TimelineCaptions{};
    snapshot.captions->setTranscript(CaptionTest::transcript({}, "primary", Track::mic));
    snapshot.captions->setTranscript(CaptionTest::transcript({}, "clip", Track::mic));
    snapshot.captions->setTranscript(CaptionTest::transcript({}, "take", Track::audio));
    TranscriptDocument::Document document;
    document.muted = {0, 1, 2, 7};
    EXPECT_EQ(TranscriptSpeakers::muted(snapshot, document), (std::vector<std::string>{"You", "Voiceover 2"}));
}
