#include "CaptionTestSupport.h"

#include "Editor/Captions/TranscriptDocument.h"

#include <gtest/gtest.h>

using namespace CaptionTest;
using TimelineTest::audioClip;
using TimelineTest::clip;

namespace {

// A paragraph as "<id> <source>/<track>: <item ids>", with "voice" for a voice-row paragraph and "@<clip start>"
// when it opened a clip.
std::string describe(const TranscriptParagraph& paragraph) {
    std::string text = paragraph.id + " " + paragraph.source + "/" + rawValue(paragraph.track);
    if (paragraph.isVoiceRow) text += " voice";
    if (paragraph.clipStart) text += " @" + std::to_string(int(std::lround(*paragraph.clipStart * 1000)));
    text += ":";
    for (const auto& item : paragraph.items) text += " " + item.id();
    return text;
}

std::vector<std::string> describe(const TranscriptDocument::Document& document) {
    std::vector<std::string> result;
    for (const auto& paragraph : document.paragraphs) result.push_back(describe(paragraph));
    return result;
}

using Lines = std::vector<std::string>;

// One speaker, two clips with a cut between them, and a pause of 1.2 s in the first clip.
TimelineEditSnapshot twoClipsACutAndAPause() {
    return snapshotWith({transcript({{0.5, 0.9, "Hello"},
                                     {1.0, 1.4, "there."},
                                     {2.6, 2.9, "This"}, // 1.2 s after "there."
                                     {3.0, 3.3, "goes"}, // cut
                                     {3.4, 3.8, "away."},
                                     {5.0, 5.3, "Back"},
                                     {5.4, 5.8, "again."}})},
                        {clip(0, 2.95), clip(4.5, 8)});
}

TEST(TranscriptDocument, ParagraphsOfOneSpeakerAcrossACut) {
    auto document = TranscriptDocument::document(twoClipsACutAndAPause(), 20, {});
    EXPECT_EQ(describe(document), (Lines{
                                      "0-0-500 primary/mic: w-0-0-500 w-0-1-1000 p-1400 w-0-2-2600 r-0-3",
                                      "0-5-3450 primary/mic @2950: w-0-5-3450 w-0-6-3850 p-4250",
                                  }));
    EXPECT_TRUE(document.muted.empty());

    const auto& first = document.paragraphs[0];
    EXPECT_EQ(first.transcript, 0);
    EXPECT_EQ(first.items[1].value, (TranscriptItem{TranscriptWordItem{0, 1, "there.", 1.0, 1.4}}).value);
    EXPECT_EQ(std::get<TranscriptRemovedItem>(first.items[4].value),
              (TranscriptRemovedItem{0, {3, 4}, {"goes", "away."}, 3.0, 3.8}));
    auto pause = first.items[2].span();
    ASSERT_TRUE(pause);
    EXPECT_DOUBLE_EQ(pause->lower, 1.4);
    EXPECT_DOUBLE_EQ(pause->upper, 2.6);
    EXPECT_FALSE(first.items[4].span());

    const auto& second = document.paragraphs[1];
    auto heard = std::get<TranscriptWordItem>(second.items[0].value);
    EXPECT_DOUBLE_EQ(heard.start, 3.45);
    EXPECT_DOUBLE_EQ(heard.end, 3.75);
    auto tail = second.items[2].span(); // to the end of the output
    ASSERT_TRUE(tail);
    EXPECT_DOUBLE_EQ(tail->upper, 6.45);
}

TEST(TranscriptDocument, IdsAreStableAcrossBuilds) {
    auto snapshot = twoClipsACutAndAPause();
    auto once = TranscriptDocument::document(snapshot, 20, {});
    EXPECT_EQ(TranscriptDocument::document(snapshot, 20, {}), once);
    // A zoom splits the plan's segments but changes nothing that is heard.
    snapshot.zoomRegions = {TimelineTest::zoomRegion(1, 1.0, 2.0)};
    EXPECT_EQ(TranscriptDocument::document(snapshot, 20, {}), once);
}

TEST(TranscriptDocument, SpeakersTakingTurns) {
    auto mic = transcript({{0.0, 0.4, "Hi"}, {0.9, 1.2, "Yes."}, {1.7, 2.0, "more"}, {2.5, 2.8, "talk"}});
    auto system = transcript({{0.5, 0.8, "Hello"}, {1.3, 1.6, "and"}, {2.1, 2.4, "words"}, {6.0, 6.3, "late"}},
                             "primary", TimelineTranscriptTrack::system);
    auto document = TranscriptDocument::document(snapshotWith({mic, system}), 10, {});
    // The system speaker opens beside the microphone's paragraph, which then ends at its sentence end; the
    // microphone's next paragraph opens beside the system's, which then ends before its own 3.6 s gap; "late"
    // comes after both have been silent for more than 0.7 s.
    EXPECT_EQ(describe(document), (Lines{
                                      "0-0-0 primary/mic: w-0-0-0 w-0-1-900",
                                      "1-0-500 primary/system: w-1-0-500 w-1-1-1300 w-1-2-2100",
                                      "0-2-1700 primary/mic: w-0-2-1700 w-0-3-2500 p-2800",
                                      "1-3-6000 primary/system: w-1-3-6000 p-6300",
                                  }));
}

TEST(TranscriptDocument, MutedSoundVoiceRowAndPendingSources) {
    auto snapshot = snapshotWith({transcript({{1.0, 1.5, "mic"}}),
                                  transcript({{2.0, 2.5, "system"}}, "primary", TimelineTranscriptTrack::system),
                                  transcript({{0.0, 0.5, "voice"}}, "take", TimelineTranscriptTrack::audio)},
                                 {clip(0, 10), clip(0, 5)});
    auto clips = snapshot.clipList->get();
    clips[0].sound = TimelineRecordingSound{0, false, 1, false, false};
    clips[1].source = "added";
    snapshot.clipList = SharedList<TimelineClip>(clips);
    TimelineSource added;
    added.id = "added";
    added.kind = TimelineSource::Kind::file;
    snapshot.sources = {added};
    TimelineAudioSource take, take2;
    take.id = "take";
    take2.id = "take2";
    snapshot.audioSources = {take, take2};
    snapshot.audioClips = {audioClip(3, 0, 1, 20, 1, "take"), audioClip(12, 0, 2, 21, 1, "take2")};

    auto document = TranscriptDocument::document(snapshot, 10, {"added", "take2"});
    EXPECT_EQ(describe(document), (Lines{
                                      "1-0-2000 primary/system: p-0 w-1-0-2000",
                                      "2-0-3000 take/audio voice: w-2-0-3000 p-3500",
                                      "q-added-10000 added/audio: q-10000",
                                      "q-take2-12000 take2/audio voice: q-12000",
                                  }));
    EXPECT_EQ(document.muted, (std::vector<int64_t>{0}));
    EXPECT_EQ(document.paragraphs[2].transcript, -1);

    snapshot.setMuted(TimelineMuteRow::voice, true);
    EXPECT_EQ(TranscriptDocument::document(snapshot, 10, {}).muted, (std::vector<int64_t>{0, 2}));
}

TEST(TranscriptDocument, PendingRecordingWithoutCaptions) {
    TimelineEditSnapshot snapshot;
    snapshot.clipList = SharedList<TimelineClip>(TimelineTest::numberedClips({clip(0, 2), clip(4, 7), clip(8, 9)}));
    auto document = TranscriptDocument::document(snapshot, 10, {"primary"});
    EXPECT_EQ(describe(document), (Lines{
                                      "q-primary-0 primary/mic: q-0",
                                      "q-primary-2000 primary/mic: q-2000",
                                      "q-primary-5000 primary/mic: q-5000",
                                  }));
    EXPECT_TRUE(TranscriptDocument::document(snapshot, 10, {}).paragraphs.empty());
}

TEST(TranscriptDocument, RemovedWordsShowBesideEveryPlayOfTheirNeighbour) {
    // The start is trimmed off, the end is cut, and the middle plays twice.
    auto snapshot = snapshotWith({transcript({{0.5, 0.9, "trimmed"}, {2.5, 2.9, "twice"}, {5.0, 5.5, "cut"}})},
                                 {clip(2, 4), clip(2, 4)});
    EXPECT_EQ(describe(TranscriptDocument::document(snapshot, 10, {})),
              (Lines{
                  "0-1-500 primary/mic: r-0-0 w-0-1-500 r-0-2 p-900",
                  "0-1-2500 primary/mic @2000: r-0-0 w-0-1-2500 r-0-2 p-2900",
              }));
    // A transcript of which nothing is heard shows nothing.
    EXPECT_TRUE(TranscriptDocument::document(snapshotWith({transcript({{5.0, 5.5, "cut"}})}, {clip(2, 4)}), 10, {})
                    .paragraphs.empty());
}

TEST(TranscriptDocument, LeadingPauseFromOneSecond) {
    for (auto [start, expected] :
         {std::pair{2.5, "0-0-2500 primary/mic: p-0 w-0-0-2500"},
          std::pair{1.0, "0-0-1000 primary/mic: p-0 w-0-0-1000"}, std::pair{0.8, "0-0-800 primary/mic: w-0-0-800"}}) {
        auto snapshot = snapshotWith({transcript({{start, start + 0.2, "word"}})}, {clip(0, start + 0.2)});
        EXPECT_EQ(describe(TranscriptDocument::document(snapshot, 10, {})), Lines{expected}) << start;
    }
}

} // namespace
