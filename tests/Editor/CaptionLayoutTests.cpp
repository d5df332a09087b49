#include "CaptionTestSupport.h"

#include "Editor/Captions/CaptionLayout.h"
#include "Editor/Captions/CaptionPlanDrawing.h"
#include "Editor/TimelineEdits/TimelineEditEvent.h"
#include "Editor/TimelineEdits/TimelineEditReducer.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include <gtest/gtest.h>

using namespace CaptionTest;
using Editor::TimelineEditReducer::applying;
using TimelineTest::audioClip;
using TimelineTest::clip;

namespace {

constexpr double recordingLength = 100;

std::vector<CaptionBlock> blocksOf(const TimelineEditSnapshot& snapshot) {
    return CaptionLayout::blocks(snapshot, TimelineExportEditPlan::build(recordingLength, snapshot));
}

// The word positions of each block, as "first-last".
std::vector<std::string> wordRanges(const std::vector<CaptionBlock>& blocks) {
    std::vector<std::string> ranges;
    for (const auto& block : blocks)
        ranges.push_back(std::to_string(block.wordRange.lower) + "-" + std::to_string(block.wordRange.upper));
    return ranges;
}

const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D"
                           "\xF0\x9F\x91\xA6"; // man, woman, girl, boy joined: one user-perceived character

TEST(CaptionLayout, BlocksBreakAtGapsSentencesLengthAndTime) {
    auto eleven = evenWords({6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6});
    auto withLast = [&](std::string text) {
        auto words = eleven;
        words.push_back({4.4, 4.7, std::move(text)});
        return words;
    };
    struct Case {
        const char* name;
        std::vector<TimelineCaptionWord> words;
        std::vector<std::string> blocks;
    };
    std::vector<Case> cases{
        {"gap of 0.7 s", {{0, 0.5, "a"}, {1.2, 1.5, "b"}}, {"0-0", "1-1"}},
        {"gap of 0.69 s", {{0, 0.5, "a"}, {1.19, 1.5, "b"}}, {"0-1"}},
        {"full stop", {{0, 0.5, "Hi."}, {0.6, 0.9, "there"}}, {"0-0", "1-1"}},
        {"question mark", {{0, 0.5, "Hi?"}, {0.6, 0.9, "there"}}, {"0-0", "1-1"}},
        {"exclamation mark", {{0, 0.5, "Hi!"}, {0.6, 0.9, "there"}}, {"0-0", "1-1"}},
        {"comma", {{0, 0.5, "Hi,"}, {0.6, 0.9, "there"}}, {"0-1"}},
        {"84 characters", withLast("sevennn"), {"0-11"}},
        {"85 characters", withLast("eightttt"), {"0-10", "11-11"}},
        {"84 graphemes, many more bytes", withLast("sixxx" + family + "!"), {"0-11"}},
        {"85 graphemes", withLast("sixxxx" + family + "!"), {"0-10", "11-11"}},
        {"5.0 s", {{0, 0.5, "a"}, {0.6, 4.5, "b"}, {4.6, 5.0, "c"}}, {"0-2"}},
        {"over 5.0 s", {{0, 0.5, "a"}, {0.6, 4.5, "b"}, {4.6, 5.01, "c"}}, {"0-1", "2-2"}},
        {"one long word", {{0, 0.5, std::string(90, 'x')}}, {"0-0"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wordRanges(blocksOf(snapshotWith({transcript(c.words)}))), c.blocks) << c.name;
}

TEST(CaptionLayout, BlockValues) {
    auto words = evenWords({3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, 0.3, 0.2);
    words.push_back({4.25, 4.25, "Last."}); // after a pause, and of no duration
    auto blocks = blocksOf(snapshotWith({transcript(words)}));
    ASSERT_EQ(blocks.size(), 2u);
    const auto& last = blocks[1];
    EXPECT_EQ(last.id, "0-12-4250");
    EXPECT_EQ(last.start, 4.25);
    EXPECT_DOUBLE_EQ(last.end, 4.3);
    EXPECT_EQ(last.words, (std::vector<CaptionWordPlacement>{{"Last.", 4.25, 4.25}}));
    EXPECT_EQ(last.lines, (std::vector<CaptionLineRange>{{0, 1}}));
    EXPECT_EQ(last.transcriptIndex, 0);
    EXPECT_EQ(last.wordRange, (CaptionWordRange{12, 12}));
    EXPECT_EQ(blocks[0].text(), "www www www www www www www www www www www www");
    EXPECT_EQ(blocks[0].lines, (std::vector<CaptionLineRange>{{0, 6}, {6, 12}}));
}

TEST(CaptionLayout, LineSplits) {
    auto texts = [](std::vector<int> lengths) {
        std::vector<std::string> result;
        for (int length : lengths) result.emplace_back(std::size_t(length), 'x');
        return result;
    };
    using Lines = std::vector<CaptionLineRange>;
    struct Case {
        std::vector<std::string> texts;
        Lines lines;
    };
    for (const auto& c : std::vector<Case>{
             {{}, {}},
             {texts({5, 5}), {{0, 2}}},
             {texts({42}), {{0, 1}}},
             {texts({60}), {{0, 1}}},
             {texts({20, 21}), {{0, 2}}}, // 42 characters
             {texts({5, 5, 5, 5, 5, 5, 5, 5, 5, 5}), {{0, 5}, {5, 10}}},
             {texts({20, 1, 21}), {{0, 2}, {2, 3}}},
             {texts({21, 1, 21}), {{0, 1}, {1, 3}}},
             {texts({30, 20}), {{0, 1}, {1, 2}}},
             {{std::string(20, 'x'), family, std::string(21, 'x')}, {{0, 2}, {2, 3}}},
         })
        EXPECT_EQ(CaptionLayout::lines(c.texts), c.lines) << c.texts.size() << " texts";
}

TEST(CaptionLayout, WordsArePlacedThroughThePlan) {
    // Output: 0–3 s plays source 0–6 s at double speed, 3–8 s plays source 10–20 s at double speed.
    auto snapshot = snapshotWith({transcript({{1.0, 1.4, "one"},
                                              {5.9, 6.3, "cut"},  // midpoint 6.1: after the first clip
                                              {9.7, 10.4, "two"}, // straddles the cut, midpoint inside
                                              {10.6, 11.0, "three"},
                                              {19.8, 20.2, "gone"}})}, // midpoint 20.0: the end is excluded
                                 {clip(0, 6, 2), clip(10, 20, 2)});
    auto blocks = blocksOf(snapshot);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].words, (std::vector<CaptionWordPlacement>{{"one", 0.5, 0.7}}));
    ASSERT_EQ(blocks[1].words.size(), 2u);
    EXPECT_EQ(blocks[1].words[0].text, "two");
    EXPECT_DOUBLE_EQ(blocks[1].words[0].start, 3.0);
    EXPECT_DOUBLE_EQ(blocks[1].words[0].end, 3.2);
    EXPECT_DOUBLE_EQ(blocks[1].words[1].start, 3.3);
    EXPECT_EQ(blocks[1].wordRange, (CaptionWordRange{2, 3}));
}

TEST(CaptionLayout, MutedSoundLeavesItsWordsOut) {
    auto mic = transcript({{1, 1.5, "mic"}});
    auto system = transcript({{2, 2.5, "system"}}, "primary", TimelineTranscriptTrack::system);
    auto voice = transcript({{0, 0.5, "voice"}}, "take", TimelineTranscriptTrack::audio);
    auto texts = [](const TimelineEditSnapshot& snapshot) {
        std::vector<std::string> result;
        for (const auto& block : blocksOf(snapshot)) result.push_back(block.text());
        return result;
    };
    auto base = snapshotWith({mic, system, voice}, {clip(0, 10)});
    base.audioClips = {audioClip(5, 0, 1, 20)};
    EXPECT_EQ(texts(base), (std::vector<std::string>{"mic", "system", "voice"}));

    auto micMuted = base;
    auto clips = micMuted.clipList->get();
    clips[0].sound = TimelineRecordingSound{0, false, 1, false, false};
    micMuted.clipList = SharedList<TimelineClip>(clips);
    EXPECT_EQ(texts(micMuted), (std::vector<std::string>{"system", "voice"}));

    auto clipsRow = base;
    clipsRow.setMuted(TimelineMuteRow::clips, true);
    EXPECT_EQ(texts(clipsRow), (std::vector<std::string>{"voice"}));

    auto voiceRow = base;
    voiceRow.setMuted(TimelineMuteRow::voice, true);
    EXPECT_EQ(texts(voiceRow), (std::vector<std::string>{"mic", "system"}));

    auto silentClip = base;
    silentClip.audioClips = {audioClip(5, 0, 1, 20)};
    silentClip.audioClips.edit()[0].volume = 0;
    EXPECT_EQ(texts(silentClip), (std::vector<std::string>{"mic", "system"}));

    auto blocks = blocksOf(base);
    EXPECT_DOUBLE_EQ(blocks[2].start, 5.0); // the voice clip's start
}

TEST(CaptionLayout, NothingToShow) {
    EXPECT_TRUE(blocksOf(TimelineEditSnapshot{}).empty());
    EXPECT_TRUE(blocksOf(snapshotWith({})).empty());
    EXPECT_TRUE(blocksOf(snapshotWith({transcript({{50, 51, "late"}})}, {clip(0, 10)})).empty());
    auto snapshot = snapshotWith({transcript({{1, 2, "a"}})});
    EXPECT_TRUE(CaptionLayout::blocks(snapshot, TimelineExportEditPlan{}).empty());
}

TEST(CaptionLayout, CompositorCaptionsWhileOn) {
    auto snapshot = snapshotWith({transcript({{1, 2, "shown"}})});
    snapshot.captions->style = TimelineCaptionStyle::plain;
    auto plan = TimelineExportEditPlan::build(recordingLength, snapshot);
    auto drawing = std::dynamic_pointer_cast<const CaptionPlanDrawing>(CaptionPlanDrawing::forEdits(snapshot, plan));
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->plan(), (CaptionRenderPlan{CaptionLayout::blocks(snapshot, plan), TimelineCaptionStyle::plain}));
    snapshot.captions->on = false;
    EXPECT_FALSE(CaptionPlanDrawing::forEdits(snapshot, plan));
    EXPECT_FALSE(CaptionPlanDrawing::forEdits(TimelineEditSnapshot{}, plan));
}

TEST(CaptionLayout, ReplacingRetypesWords) {
    TimelineCaptions captions{true,
                              TimelineCaptionStyle::outline,
                              {transcript({{0, 0.5, "one"}, {0.6, 1.0, "two"}, {1.2, 2.0, "three"}, {3, 4, "four"}}),
                               transcript({{0, 1, "other"}}, "take", TimelineTranscriptTrack::audio)}};
    using Words = std::vector<TimelineCaptionWord>;
    auto wordsAfter = [&](CaptionWordRange range, const std::string& text) -> std::optional<Words> {
        auto result = CaptionLayout::replacing(0, range, text, captions);
        if (!result) return std::nullopt;
        EXPECT_EQ(result->on, captions.on);
        EXPECT_EQ(result->style, captions.style);
        EXPECT_EQ(result->transcripts[1], captions.transcripts[1]);
        EXPECT_EQ(result->transcripts[0].language, "en-US");
        return result->transcripts[0].words.get();
    };
    EXPECT_EQ(wordsAfter({0, 2}, "one two  three"), std::nullopt);
    EXPECT_EQ(wordsAfter({0, 2}, " one\ntwo\u2028three\t"), std::nullopt);
    EXPECT_EQ(wordsAfter({0, 2}, "1"), (Words{{0, 2.0, "1"}, {3, 4, "four"}}));
    EXPECT_EQ(wordsAfter({1, 2}, " \n "), (Words{{0, 0.5, "one"}, {3, 4, "four"}}));
    // Weights 4 and 2 share 0.6–2.0 s: the first token takes two thirds.
    EXPECT_EQ(wordsAfter({1, 2}, "abc d"),
              (Words{{0, 0.5, "one"}, {0.6, 1.533, "abc"}, {1.533, 2.0, "d"}, {3, 4, "four"}}));
    // A family emoji is one character: "x" and it weigh the same.
    auto split = wordsAfter({3, 3}, "x " + family);
    ASSERT_TRUE(split);
    EXPECT_EQ((*split)[3].end, 3.5);

    EXPECT_EQ(CaptionLayout::replacing(2, {0, 0}, "x", captions), std::nullopt);
    EXPECT_EQ(CaptionLayout::replacing(-1, {0, 0}, "x", captions), std::nullopt);
    EXPECT_EQ(CaptionLayout::replacing(0, {0, 4}, "x", captions), std::nullopt);
    EXPECT_EQ(CaptionLayout::replacing(0, {-1, 0}, "x", captions), std::nullopt);
    EXPECT_EQ(CaptionLayout::replacing(0, {2, 1}, "x", captions), std::nullopt);
}

TEST(CaptionLayout, ReducerRetypesCaptionWords) {
    auto state = TimelineEditState::empty();
    state.statusMessage = "before";
    TimelineEditEvent retype = TimelineEditEvent::ReplaceCaptionWords{0, {0, 1}, "Hello world"};
    applying(state, retype);
    EXPECT_FALSE(state.snapshot.captions);

    state.snapshot = snapshotWith({transcript({{0, 0.5, "Hallo"}, {0.6, 1.0, "welt"}})});
    auto before = state.snapshot;
    applying(state, TimelineEditEvent::ReplaceCaptionWords{0, {0, 5}, "Hello"});
    EXPECT_EQ(state.snapshot, before);
    applying(state, retype);
    EXPECT_EQ(state.snapshot.captions->transcripts[0].words.get(),
              (std::vector<TimelineCaptionWord>{{0, 0.5, "Hello"}, {0.5, 1.0, "world"}}));
    EXPECT_EQ(state.statusMessage, "before");
}

} // namespace
