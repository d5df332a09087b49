#include "Editor/TimelinePlan/TimelineHeldLengths.h"

#include "TimelineTestSupport.h"

#include <limits>
#include <utility>
#include <vector>

using namespace TimelineTest;

namespace {

using Editor::TimelineHeldLengths::hold;
using Editor::TimelineHeldLengths::SourceLengths;

constexpr double largest = std::numeric_limits<double>::max();

// The added source "S" lasts 6 s, the song "song" 4 s; "gone" has no known length (its file is missing).
SourceLengths lengths() { return {{{"S", 6}}, {{"song", 4}}}; }

} // namespace

// A video clip plays within its source, the recording's or an added file's; one whose source has no known length keeps
// what was saved, as does a number within a millisecond of its source's end.
TEST(TimelineHeldLengths, aVideoClipIsHeldWithinItsSource) {
    struct Row {
        const char* name;
        TimelineClip clip;
        std::pair<double, double> held;
    };
    const Row rows[] = {
        {"a recording clip past the recording", clip(1, 1e7), {1, 10}},
        {"an added source's clip far past its file", sourceClip(0, 1e9, "S"), {0, 6}},
        {"an added source's clip over every number", sourceClip(-largest, largest, "S"), {0, 6}},
        {"an added source's clip wholly past its file", sourceClip(8, 9, "S"), {6, 6}},
        {"an end within a millisecond past the file's", sourceClip(0, 6.0005, "S"), {0, 6.0005}},
        {"a clip of a source without a known length", sourceClip(0, 1e9, "gone"), {0, 1e9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineEditSnapshot edits;
        edits.clipList = SharedList<TimelineClip>({row.clip});
        hold(edits, 10, lengths());
        const TimelineClip& held = edits.clipList->get().at(0);
        EXPECT_EQ(std::pair(held.start, held.end), row.held);
    }
}

// An audio clip plays within its file, and starts no later than the timeline reaches: a start more than an hour (or
// the length so far, when longer) past everything before it is brought to the end of that. Gaps a user leaves stay.
TEST(TimelineHeldLengths, anAudioClipPlaysWithinItsFileAndStartsWhereTheTimelineReaches) {
    struct Row {
        const char* name;
        std::vector<TimelineAudioClip> voice;
        std::vector<TimelineAudioClip> music;
        std::vector<std::pair<double, double>> voiceHeld; // start, sourceEnd
        std::vector<std::pair<double, double>> musicHeld;
    };
    const Row rows[] = {
        {"a song's end past its file", {}, {audioClip(2, 0, 1e9, 1, 1, "song")}, {}, {{2, 4}}},
        {"a song at the largest start", {}, {audioClip(largest, 0, 3, 1, 1, "song")}, {}, {{10, 3}}},
        {"a song an hour past the video stays", {}, {audioClip(3610, 0, 3, 1, 1, "song")}, {}, {{3610, 3}}},
        {"a song more than an hour past the video", {}, {audioClip(3611, 0, 3, 1, 1, "song")}, {}, {{10, 3}}},
        {"a far voice clip follows the music before it",
         {audioClip(1e12, 0, 2, 1, 1, "gone")},
         {audioClip(8, 0, 4, 2, 1, "song")},
         {{12, 2}},
         {{8, 4}}},
        {"far clips of one row follow each other",
         {},
         {audioClip(1e12, 0, 3, 1, 1, "song"), audioClip(2e12, 0, 3, 2, 1, "song")},
         {},
         {{10, 3}, {13, 3}}},
        {"a long timeline leaves room for a gap as long as itself",
         {audioClip(0, 0, 7200, 1, 1, "gone")},
         {audioClip(14000, 0, 3, 2, 1, "song")},
         {{0, 7200}},
         {{14000, 3}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineEditSnapshot edits;
        edits.audioClips = row.voice;
        edits.musicClips = row.music;
        hold(edits, 10, lengths());
        auto heldOf = [](const std::vector<TimelineAudioClip>& clips) {
            std::vector<std::pair<double, double>> held;
            for (const auto& clip : clips) held.emplace_back(clip.start, clip.sourceEnd);
            return held;
        };
        EXPECT_EQ(heldOf(edits.audioClips), row.voiceHeld);
        EXPECT_EQ(heldOf(edits.musicClips), row.musicHeld);
        expectNormalizedRow(edits.audioClips);
        expectNormalizedRow(edits.musicClips);
    }
}

// The video's end is where the edit ends, added sources held first: a song is not taken for far when the video that
// reaches it is a crafted clip that the hold shortens.
TEST(TimelineHeldLengths, theVideosEndIsTheHeldEdits) {
    TimelineEditSnapshot edits;
    edits.clipList = SharedList<TimelineClip>({clip(0, 10), sourceClip(0, 1e9, "S")});
    edits.musicClips = {audioClip(1e9, 0, 3, 1, 1, "song")};
    hold(edits, 10, lengths());
    EXPECT_EQ(edits.musicClips.get().at(0).start, 16);
}

// Nothing changes on a timeline that plays within its media: the rows keep sharing what they held.
TEST(TimelineHeldLengths, aTimelineWithinItsMediaIsLeftAsItIs) {
    TimelineEditSnapshot edits;
    edits.clipList = SharedList<TimelineClip>({clip(0, 10), sourceClip(1, 5, "S")});
    edits.audioClips = {audioClip(3, 0, 2, 1, 1, "gone"), audioClip(40, 0, 2, 2, 1, "gone")};
    edits.musicClips = {audioClip(0, 0, 4, 3, 1, "song"), audioClip(4, 0, 4, 4, 1, "song")};
    TimelineEditSnapshot before = edits;
    hold(edits, 10, lengths());
    EXPECT_EQ(edits, before);
    EXPECT_TRUE(edits.clipList->sharesStorageWith(*before.clipList));
    EXPECT_TRUE(edits.audioClips.sharesStorageWith(before.audioClips));
    EXPECT_TRUE(edits.musicClips.sharesStorageWith(before.musicClips));
}
