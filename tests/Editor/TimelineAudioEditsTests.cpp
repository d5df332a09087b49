#include "Editor/TimelineEdits/TimelineAudioEdits.h"

#include "TimelineTestSupport.h"

#include <functional>

using namespace TimelineTest;
namespace Edits = Editor::TimelineAudioEdits;
namespace Track = Editor::TimelineAudioTrack;

namespace {

using Row = Track::Row;

// Where each clip plays; split pieces get fresh ids, so rows built twice compare by this.
std::vector<std::tuple<double, double, double, std::string>> shapeOf(const Row& row) {
    std::vector<std::tuple<double, double, double, std::string>> shape;
    for (const auto& clip : row) shape.emplace_back(clip.start, clip.sourceStart, clip.sourceEnd, clip.source);
    return shape;
}

TimelineEditState stateWith(Row voice, Row music = {}) {
    TimelineEditState state = TimelineEditState::empty();
    state.snapshot.audioClips = std::move(voice);
    state.snapshot.musicClips = std::move(music);
    return state;
}

TEST(TimelineAudioEdits, EditAudioStoresTheRowOrReportsTheRefusal) {
    const Row voice{audioClip(0, 0, 4, 1), audioClip(5, 0, 2, 2)};
    const Row music{audioClip(0, 0, 10, 3, 1, "song")};
    struct Case {
        const char* name;
        TimelineAudioRow row;
        std::optional<std::string> refused;
        Edits::RowEdit edit;
        std::optional<QUuid> selected;
        Row voice, music;
        std::optional<QUuid> selectedAfter;
        std::string status;
    };
    auto deleteFirst = [](const Row& r) { return Track::deleteClip(r, id(1)); };
    auto trimTooFar = [](const Row& r) { return Track::trim(r, id(2), true, 4); };
    std::vector<Case> cases{
        {"a stored row drops a vanished selection", TimelineAudioRow::voice, std::nullopt, deleteFirst, id(1),
         Row{voice[1]}, music, std::nullopt, TimelineEditState::initialStatusMessage},
        {"a selection on the other row stays", TimelineAudioRow::voice, std::nullopt, deleteFirst, id(3), Row{voice[1]},
         music, id(3), TimelineEditState::initialStatusMessage},
        {"the music row", TimelineAudioRow::music, std::nullopt,
         [](const Row& r) { return Track::setMuted(r, id(3), true); }, id(1), voice, Row{[&] {
             auto muted = music[0];
             muted.muted = true;
             return muted;
         }()},
         id(1), TimelineEditState::initialStatusMessage},
        {"a refusal with a text", TimelineAudioRow::voice, Edits::trimRefusal, trimTooFar, id(2), voice, music, id(2),
         "That clip can't be trimmed further."},
        {"a silent refusal", TimelineAudioRow::voice, std::nullopt, trimTooFar, id(2), voice, music, id(2),
         TimelineEditState::initialStatusMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineEditState state = stateWith(voice, music);
        state.selectedAudioClipID = c.selected;
        Edits::editAudio(state, c.row, c.refused, c.edit);
        EXPECT_EQ(state.snapshot.audioClips.get(), c.voice);
        EXPECT_EQ(state.snapshot.musicClips.get(), c.music);
        EXPECT_EQ(state.selectedAudioClipID, c.selectedAfter);
        EXPECT_EQ(state.statusMessage, c.status);
    }
}

TEST(TimelineAudioEdits, RippleCutsTheLatestRangeFirstAndLeavesMusic) {
    const Row voice{audioClip(0, 0, 10, 1), audioClip(12, 0, 3, 2), audioClip(20, 0, 0.5, 3)};
    const Row music{audioClip(0, 0, 30, 4, 1, "song")};
    Row expected = *Track::removeTime(*Track::removeTime(voice, 5, 6), 2, 3);
    for (auto ranges : {std::vector<TimelineSpan>{{2, 3}, {5, 6}}, std::vector<TimelineSpan>{{5, 6}, {2, 3}}}) {
        TimelineEditState state = stateWith(voice, music);
        Edits::rippleVoiceRow(state, ranges);
        EXPECT_EQ(shapeOf(state.snapshot.audioClips), shapeOf(expected));
        EXPECT_EQ(state.snapshot.musicClips.get(), music);
        expectNormalizedRow(state.snapshot.audioClips);
    }

    // A clip cut away whole takes its selection with it; nothing to cut changes nothing.
    TimelineEditState state = stateWith(voice, music);
    state.selectedAudioClipID = id(3);
    Edits::rippleVoiceRow(state, {{19, 21}});
    EXPECT_EQ(state.snapshot.audioClips.size(), 2u);
    EXPECT_FALSE(state.selectedAudioClipID);
    state.selectedAudioClipID = id(3); // stale, but the row does not change, so nothing is pruned
    Edits::rippleVoiceRow(state, {{40, 50}});
    EXPECT_EQ(state.selectedAudioClipID, id(3));
}

// A 20 s recording and a voice take over all of it, with output 4–6 cut out of both.
struct CutFixture {
    TimelineEditState before;
    TimelineEditState after;

    CutFixture() {
        before = stateWith({audioClip(0, 0, 20, 1), audioClip(20, 0, 3, 2, 1, "other")});
        after = before;
        auto video = TimelineClipList::deleteOutputRange(after.snapshot.clips(20), 4, 6);
        after.snapshot.setClips(*video, 20);
        Edits::rippleVoiceRow(after, {{4, 6}});
    }
};

TEST(TimelineAudioEdits, RestoreVoiceGapPutsTheCutBack) {
    CutFixture fixture;
    TimelineEditState state = fixture.after;
    ASSERT_NE(state.snapshot, fixture.before.snapshot);
    Edits::restoreVoiceGap(state, "take", 4, 6, 20);
    EXPECT_EQ(state.statusMessage, "Restored.");
    EXPECT_EQ(state.snapshot, fixture.before.snapshot); // the video back in legacy form, the take one clip again
}

TEST(TimelineAudioEdits, RestoreVoiceGapRefusals) {
    struct Case {
        const char* name;
        std::function<void(TimelineEditState&)> change;
        std::string source;
        double lo, hi, duration;
        std::string status;
    };
    auto moveTail = [](TimelineEditState& state) {
        auto tail = std::find_if(state.snapshot.audioClips.begin(), state.snapshot.audioClips.end(),
                                 [](const auto& clip) { return clip.source == "take" && clip.sourceStart == 6; });
        state.snapshot.audioClips = *Track::move(state.snapshot.audioClips, tail->id, 8);
    };
    auto rejoinVideo = [](TimelineEditState& state) { state.snapshot.setClips({clip(0, 20)}, 20); };
    auto cutVideoLonger = [](TimelineEditState& state) { state.snapshot.setClips({clip(0, 4), clip(7, 20)}, 20); };
    auto changeSpeedAfterCut = [](TimelineEditState& state) {
        auto clips = state.snapshot.clips(20);
        clips[1].speed = 2;
        state.snapshot.setClips(clips, 20);
    };
    std::vector<Case> cases{
        {"words that play", {}, "take", 1, 3, 20, Edits::wordsAlreadyPlay},
        {"the pieces no longer meet", moveTail, "take", 4, 6, 20, Edits::voiceNoLongerMeets},
        {"no piece of the source", {}, "missing", 4, 6, 20, Edits::voiceNoLongerMeets},
        {"the video cut is already put back", rejoinVideo, "take", 4, 6, 20, Edits::videoNoLongerMatches},
        {"the video cut is longer", cutVideoLonger, "take", 4, 6, 20, Edits::videoNoLongerMatches},
        {"the video pieces differ", changeSpeedAfterCut, "take", 4, 6, 20, Edits::videoNoLongerMatches},
        {"no usable duration", {}, "take", 4, 6, 0, TimelineEditState::initialStatusMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CutFixture fixture;
        TimelineEditState state = fixture.after;
        if (c.change) c.change(state);
        const TimelineEditSnapshot unchanged = state.snapshot;
        Edits::restoreVoiceGap(state, c.source, c.lo, c.hi, c.duration);
        EXPECT_EQ(state.statusMessage, c.status);
        EXPECT_EQ(state.snapshot, unchanged);
    }
}

} // namespace
