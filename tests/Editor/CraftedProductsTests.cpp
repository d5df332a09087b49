// What the editor builds from products of its lists stays within a total however the lists combine, while a real
// project's plan, pills and placed words come out whole; and a long name or text is kept short where it is read.

#include "Editor/Captions/CaptionsNotReady.h"
#include "Editor/Captions/WordPlacement.h"
#include "Editor/Coordinator/EditorTimeline.h"
#include "Editor/Coordinator/EditorZooms.h"
#include "Editor/Foundation/ClampedText.h"
#include "Editor/Media/EditorTimelineData.h"
#include "Editor/Timeline/TimelineBounds.h"
#include "Editor/Timeline/TimelineJsonReader.h"
#include "Editor/TimelineEdits/TimelineEditDriver.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"
#include "Editor/TimelinePlan/TimelineHeldLengths.h"
#include "tests/Editor/CaptionTestSupport.h"
#include "tests/Editor/TimelineTestSupport.h"
#include "tests/support/LogCapture.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace Editor;

namespace {

constexpr double recordingLength = 100;

// `clips` clips each playing the whole recording, and `zooms` zooms of 0.1 s spread over it, each ending within it
// so that every zoom cuts every clip twice.
TimelineEditSnapshot wholeClipsWithZooms(std::size_t clips, std::size_t zooms) {
    std::vector<TimelineClip> list;
    for (std::size_t i = 0; i < clips; ++i) list.push_back(TimelineTest::clip(0, recordingLength));
    std::vector<TimelineZoomRegion> regions;
    for (std::size_t i = 0; i < zooms; ++i) {
        const double start = (recordingLength - 0.2) * double(i) / double(zooms) + 0.05;
        regions.push_back(TimelineTest::zoomRegion(int(i) + 1, start, start + 0.1));
    }
    TimelineEditSnapshot edits;
    edits.clipList = SharedList<TimelineClip>(std::move(list));
    edits.zoomRegions = SharedList<TimelineZoomRegion>(std::move(regions));
    return edits;
}

bool anyLineHas(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

} // namespace

// Clips times cut points: a real project's plan cuts every clip at every zoom edge it plays; past the total the
// clips after play whole, the output keeps its length, and the log says so once.
TEST(CraftedProducts, ThePlanCutsUpToItsTotalAndPlaysTheRestWhole) {
    struct Case {
        std::size_t clips, zooms;
        bool past;
    };
    const Case cases[] = {{40, 300, false}, {330, 300, false}, {2'000, 301, true}, {20'000, 2'700, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clips) + " clips, " + std::to_string(c.zooms) + " zooms");
        const auto edits = wholeClipsWithZooms(c.clips, c.zooms);
        TestSupport::LogCapture log("pallimor.editor.warning=true");
        const auto plan = TimelineExportEditPlan::build(recordingLength, edits);
        // A sum of up to a million segments' lengths: equal but for rounding.
        EXPECT_NEAR(plan.outputDuration, double(c.clips) * recordingLength, double(c.clips) * 1e-9);
        const std::size_t whole = c.clips * (2 * c.zooms + 1);
        if (c.past) {
            EXPECT_LE(plan.segments.size(), TimelineBounds::planSegments + c.clips);
            EXPECT_GT(plan.segments.size(), TimelineBounds::planSegments - 2 * c.zooms - 1);
            EXPECT_EQ(plan.segments.back().sourceStart, 0);
            EXPECT_EQ(plan.segments.back().sourceEnd, recordingLength);
            EXPECT_TRUE(anyLineHas(log.lines("pallimor.editor"), "would cut " + std::to_string(whole) + " segments"));
        } else {
            EXPECT_EQ(plan.segments.size(), whole);
            EXPECT_TRUE(log.lines("pallimor.editor").empty());
        }
    }
}

// The window asks the timeline for its output's length and times many times an edit: a crafted plan is built once
// for each snapshot (the same plan answers every question), an edit of what the plan does not read (the voice row,
// a mute) keeps it, and an edit of the clips builds the new one.
TEST(CraftedProducts, TheTimelineBuildsItsPlanOnceASnapshot) {
    EditorTimeline timeline([] {});
    CoordinatorValues::Recording recording;
    recording.duration = recordingLength;
    timeline.reset(recording);
    timeline.applySaved(wholeClipsWithZooms(2'000, 301), false);
    const TimelineExportEditPlan* built = &timeline.currentPlan();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(timeline.outputDuration(), 2'000 * recordingLength, 1e-3);
        EXPECT_NEAR(timeline.sourceTime(recordingLength + 1), 1, 1e-6);
        EXPECT_EQ(&timeline.currentPlan(), built);
    }
    TimelineEditSnapshot voiced = timeline.snapshot();
    voiced.audioClips = SharedList<TimelineAudioClip>({TimelineTest::audioClip(2, 0, 1, 1)});
    voiced.setMuted(TimelineMuteRow::music, true);
    timeline.driver().applySnapshot(voiced);
    EXPECT_EQ(&timeline.currentPlan(), built);

    timeline.applySaved(wholeClipsWithZooms(3, 301), false);
    EXPECT_NEAR(timeline.outputDuration(), 3 * recordingLength, 1e-6);
}

// The pills the zooms part keeps for the window's many updates are those of the current clips and zooms: an edit of
// either finds them again.
TEST(CraftedProducts, KeptZoomPillsFollowTheClipsAndTheZooms) {
    EditorTimeline timeline([] {});
    CoordinatorValues::Recording recording;
    recording.duration = recordingLength;
    timeline.reset(recording);
    EditorZooms zooms(timeline);
    const auto expectCurrent = [&] {
        const auto plan = TimelineExportEditPlan::build(recordingLength, timeline.snapshot());
        EXPECT_EQ(zooms.zoomPills(), EditorTimelineData::zoomPills(timeline.snapshot(), plan));
    };
    timeline.applySaved(wholeClipsWithZooms(3, 4), false);
    expectCurrent();
    timeline.applySaved(wholeClipsWithZooms(2, 4), false);
    expectCurrent();
    TimelineEditSnapshot fewer = timeline.snapshot();
    fewer.zoomRegions = SharedList<TimelineZoomRegion>({fewer.zoomRegions[1], fewer.zoomRegions[3]});
    timeline.driver().applySnapshot(fewer);
    expectCurrent();
    EXPECT_EQ(zooms.zoomPills().size(), 2u);
}

// A saved voice row is held within the video's end, which is its plan's length: the cuts zooms would make in every
// clip never change that length, and the plan held for it is built without them (no cuts past the total to log).
TEST(CraftedProducts, HoldingTheVoiceRowCutsNoClipAtItsZooms) {
    auto edits = wholeClipsWithZooms(2'003, 307);
    edits.audioClips =
        SharedList<TimelineAudioClip>({TimelineTest::audioClip(50, 0, 1, 1), TimelineTest::audioClip(1e9, 0, 1, 2)});
    TestSupport::LogCapture log("pallimor.editor.warning=true");
    TimelineHeldLengths::hold(edits, recordingLength, {});
    EXPECT_FALSE(anyLineHas(log.lines("pallimor.editor"), "would cut"));
    ASSERT_EQ(edits.audioClips.size(), 2u);
    EXPECT_EQ(edits.audioClips[0].start, 50);
    EXPECT_NEAR(edits.audioClips[1].start, 2'003 * recordingLength, 1e-6);
}

// Zooms times the segments that play them: past the total the last zooms show no pill (and say so), the first
// ones still show where they play.
TEST(CraftedProducts, ZoomPillsStopAtTheirTotal) {
    const auto small = wholeClipsWithZooms(3, 4);
    const auto plan = TimelineExportEditPlan::build(recordingLength, small);
    const auto pills = EditorTimelineData::zoomPills(small, plan);
    ASSERT_EQ(pills.size(), 4u);
    for (std::size_t i = 0; i < pills.size(); ++i) {
        const auto spans = plan.outputSpans(small.zoomRegions[i].span, std::nullopt);
        EXPECT_EQ(pills[i].start, spans.front().start);
        EXPECT_EQ(pills[i].end, spans.back().end);
    }

    const auto crafted = wholeClipsWithZooms(20'000, 2'600);
    const auto craftedPlan = TimelineExportEditPlan::build(recordingLength, crafted);
    TestSupport::LogCapture log("pallimor.editor.warning=true");
    const auto bounded = EditorTimelineData::zoomPills(crafted, craftedPlan);
    EXPECT_LT(bounded.size(), crafted.zoomRegions.size());
    ASSERT_GT(bounded.size(), 0u);
    const auto first = craftedPlan.outputSpans(crafted.zoomRegions[0].span, std::nullopt);
    EXPECT_EQ(bounded.front().start, first.front().start);
    EXPECT_EQ(bounded.front().end, first.back().end);
    EXPECT_TRUE(anyLineHas(log.lines("pallimor.editor"), "show no pill"));
}

// Words found by their sorted midpoints are those placing every word would find, in the transcript's order, for
// words out of order, overlapping, of no length or of no number.
TEST(CraftedProducts, WordsFoundByMidpointAreThoseEveryWordPlaces) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(0, 60), length(0, 1.5);
    std::vector<TimelineCaptionWord> words;
    for (int i = 0; i < 400; ++i) {
        const double start = at(random);
        words.push_back({start, start + (i % 9 == 0 ? 0 : length(random)), "w" + std::to_string(i)});
    }
    words.push_back({std::nan(""), 3, "nan"});
    words.push_back({2, 2, "point"});
    const std::vector<TimelineTranscript> transcripts{CaptionTest::transcript(words)};
    WordPlacement placement(transcripts);
    for (int r = 0; r < 200; ++r) {
        const double start = at(random) - 5;
        const PlayedRange range{start, start + length(random) * 8, 10, 20, 1};
        std::vector<std::size_t> expected;
        for (std::size_t w = 0; w < words.size(); ++w)
            if (range.place(words[w])) expected.push_back(w);
        EXPECT_EQ(placement.wordsIn(0, range), expected) << "range from " << start;
    }
    EXPECT_TRUE(placement.wordsIn(0, PlayedRange{5, 5, 0, 0, 1}).empty());
    EXPECT_TRUE(placement.wordsIn(0, PlayedRange{std::nan(""), 50, 0, 1, 1}).empty());
}

// Ranges times words: every clip over the whole of a long transcript would place every word once a clip. Words
// are placed up to the total, and the log says so.
TEST(CraftedProducts, PlacedWordsStopAtTheirTotal) {
    struct Case {
        std::size_t ranges, words;
        bool past;
    };
    const Case cases[] = {{3, 2'000, false}, {500, 2'000, false}, {601, 2'000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ranges) + " ranges, " + std::to_string(c.words) + " words");
        std::vector<TimelineCaptionWord> words;
        for (std::size_t i = 0; i < c.words; ++i) {
            const double start = recordingLength * double(i) / double(c.words);
            words.push_back({start, start + 0.01, "w"});
        }
        const std::vector<TimelineTranscript> transcripts{CaptionTest::transcript(words)};
        TestSupport::LogCapture log("pallimor.editor.warning=true");
        WordPlacement placement(transcripts);
        std::size_t placed = 0;
        for (std::size_t r = 0; r < c.ranges; ++r)
            placed += placement.wordsIn(0, PlayedRange{0, recordingLength, 0, recordingLength, 1}).size();
        placement.noteLeftOut();
        EXPECT_EQ(placed, std::min(c.ranges * c.words, TimelineBounds::placedWords));
        EXPECT_EQ(anyLineHas(log.lines("pallimor.editor"), "would place " + std::to_string(c.ranges * c.words)),
                  c.past);
    }
}

// A source's name and an annotation's text of megabytes are kept short where they are read, whole characters
// only, so no clip copies megabytes; and a sentence shows a long name elided.
TEST(CraftedProducts, NamesAndTextsAreClampedWhereTheyAreRead) {
    const std::string vast = "\xF0\x9F\x8E\xAC" + std::string(2 << 20, 'n');
    const nlohmann::json document = {
        {"sources", {{{"id", "S"}, {"kind", "file"}, {"fileExtension", "mp4"}, {"displayName", vast}}}},
        {"audioSources", {{{"id", "A"}, {"kind", "voiceover"}, {"fileExtension", "m4a"}, {"displayName", vast}}}},
        {"annotationRegions",
         {{{"id", "00000000-0000-4000-8000-000000000001"},
           {"span", {{"start", 0}, {"end", 1}}},
           {"text", vast},
           {"x", 0.5},
           {"y", 0.5},
           {"fontSize", 24}}}},
        {"clips",
         {{{"id", "00000000-0000-4000-8000-000000000002"}, {"start", 0}, {"end", 1}, {"speed", 1}, {"source", "S"}}}},
        {"audioClips", {{{"source", "A"}, {"start", 0}, {"sourceStart", 0}, {"sourceEnd", 1}}}}};
    const auto snapshot = TimelineJson::readSnapshot(Platform::JsonReader(document));
    const auto units = [](const std::string& text) { return std::size_t(QString::fromStdString(text).size()); };
    const std::string kept = "\xF0\x9F\x8E\xAC" + std::string(TimelineBounds::sourceNameLength - 2, 'n');
    EXPECT_EQ(snapshot.sources[0].displayName, kept);
    EXPECT_EQ(snapshot.audioSources[0].displayName, kept);
    EXPECT_EQ(units(snapshot.annotationRegions[0].text), TimelineBounds::annotationTextLength);
    EXPECT_EQ(EditorTimelineData::clips(snapshot, 10, {})[0].sourceName, kept);
    EXPECT_EQ(EditorTimelineData::audioClips(snapshot)[0].name, kept);
    // A name of one character that does not fit is left out whole.
    EXPECT_EQ(clampedText("\xF0\x9F\x8E\xAC", 1), "");

    const std::string refusal = CaptionsNotReady(vast).what();
    EXPECT_LT(refusal.size(), 400u);
    EXPECT_NE(refusal.find("\xF0\x9F\x8E\xAC"), std::string::npos);
    EXPECT_NE(refusal.find("aren't ready yet"), std::string::npos);
}
