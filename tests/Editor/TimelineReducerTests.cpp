#include "TimelineTestSupport.h"

#include "Editor/TimelineEdits/TimelineEditEvent.h"
#include "Editor/TimelineEdits/TimelineEditReducer.h"

using namespace TimelineTest;
using Editor::TimelineEditReducer::applying;
using Event = TimelineEditEvent;
using Item = TimelineSelectedItem;

namespace {

TimelineAudioSource audioSource(std::string sourceID, std::string name) {
    TimelineAudioSource source;
    source.id = std::move(sourceID);
    source.displayName = std::move(name);
    return source;
}

// A voice row of two clips (ids 20, 21), a music row of two plays of one song and one of another (ids 30–32), a
// zoom (id 10), a clip and an audio clip selected, and a status text of its own.
TimelineEditState rowState() {
    TimelineEditState state = TimelineEditState::empty();
    state.snapshot.audioSources = {audioSource("take", "Take 1")};
    state.snapshot.audioClips = {audioClip(0, 0, 4, 20), audioClip(6, 0, 2, 21)};
    state.snapshot.musicClips = {audioClip(0, 0, 10, 30, 1, "song"), audioClip(10, 0, 10, 31, 1, "song"),
                                 audioClip(20, 0, 5, 32, 1, "other")};
    state.snapshot.zoomRegions = {zoomRegion(10, 2, 4)};
    state.selectedClipID = id(1);
    state.selectedAudioClipID = id(21);
    state.statusMessage = "before";
    return state;
}

template <std::size_t... Cases>
void applyEveryCase(std::index_sequence<Cases...>) {
    (
        [] {
            auto state = rowState();
            Event event = std::variant_alternative_t<Cases, Event::Value>{};
            EXPECT_TRUE(applying(state, event).empty()) << "case " << Cases;
        }(),
        ...);
}

TEST(TimelineReducer, NoEventButAGenerationRequestYieldsEffects) {
    applyEveryCase(std::make_index_sequence<std::variant_size_v<Event::Value>>());
}

TEST(TimelineReducer, OnlyAGenerationRequestWithARecordingYieldsAnEffect) {
    auto state = rowState();
    auto effects = applying(
        state, Event::RegenerateAutoZoomsRequested{"/videos/take.mp4", 42.5, TimelineZoomAnimationPreset::snappy});
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0],
              (TimelineEditEffect::GenerateAutoZooms{"/videos/take.mp4", 42.5, TimelineZoomAnimationPreset::snappy}));
    EXPECT_EQ(state, rowState());

    effects = applying(state, Event::RegenerateAutoZoomsRequested{std::nullopt, 42.5, {}});
    EXPECT_TRUE(effects.empty());
    EXPECT_EQ(state.statusMessage, "Open a recording before generating automatic zooms.");
    EXPECT_EQ(state.snapshot, rowState().snapshot);
}

TEST(TimelineReducer, WholeDocumentEvents) {
    auto loaded = rowState().snapshot;
    loaded.autoZoomsOff = true;
    auto state = rowState();
    applying(state, Event::ApplySnapshot{loaded});
    EXPECT_EQ(state.snapshot, loaded);
    EXPECT_TRUE(state.selectedItems().empty());
    EXPECT_EQ(state.statusMessage, TimelineEditState::initialStatusMessage);

    state.selectedCameraClipID = id(5);
    applying(state, Event::Reset{});
    EXPECT_EQ(state.snapshot, TimelineEditSnapshot::empty());
    EXPECT_FALSE(state.selectedCameraClipID);
    EXPECT_EQ(state.statusMessage, "Timeline edits reset.");
}

TEST(TimelineReducer, SelectionEventsChangeOnlyTheSelection) {
    struct Case {
        std::string what;
        Event event;
        std::vector<Item> items;
        std::optional<QUuid> camera;
    };
    std::vector<Case> cases{
        {"clip", Event::SelectClip{id(7)}, {Item::clip(id(7))}, std::nullopt},
        {"camera clip", Event::SelectCameraClip{id(8)}, {}, id(8)},
        {"audio clip (not checked)", Event::SelectAudioClip{id(99)}, {Item::audio(id(99))}, std::nullopt},
        {"region", Event::Select{TimelineRegionKind::zoom, id(10)}, {Item::zoom(id(10))}, std::nullopt},
        {"no region", Event::Select{TimelineRegionKind::zoom, std::nullopt}, {}, std::nullopt},
        {"clear", Event::ClearSelection{}, {}, std::nullopt},
        {"toggle", Event::ToggleSelected{Item::clip(id(1))}, {Item::audio(id(21))}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto state = rowState();
        state.selectedCameraClipID = id(9);
        EXPECT_TRUE(applying(state, c.event).empty());
        EXPECT_EQ(state.selectedItems(), c.items) << c.what;
        EXPECT_EQ(state.selectedCameraClipID, c.camera) << c.what;
        EXPECT_EQ(state.snapshot, rowState().snapshot) << c.what;
        EXPECT_EQ(state.statusMessage, "before") << c.what;
    }
}

TEST(TimelineReducer, ReadyMadeZoomsMayNotOverlapOneOfTheirSource) {
    struct Case {
        TimelineZoomRegion zoom;
        bool added;
    };
    for (const auto& [zoom, added] : std::vector<Case>{{zoomRegion(11, 4, 6), true},      // touches 2–4
                                                       {zoomRegion(12, 0, 2), true},      // touches 2–4
                                                       {zoomRegion(13, 3, 5, "S"), true}, // another source
                                                       {zoomRegion(14, 3.9, 5), false},   // overlaps
                                                       {zoomRegion(15, 1, 10), false}}) { // covers
        auto state = rowState();
        applying(state, Event::AddZoomRegion{zoom});
        EXPECT_EQ(state.snapshot.zoomRegions.size(), added ? 2u : 1u) << zoom.span.start;
        if (added) {
            EXPECT_EQ(state.snapshot.zoomRegions.back(), zoom);
            EXPECT_EQ(state.selectedItems(), (std::vector{Item::zoom(zoom.id)}));
            EXPECT_EQ(state.statusMessage, "before");
        } else {
            EXPECT_EQ(state.statusMessage, "Cannot place zoom on top of another zoom.");
            EXPECT_EQ(state.selectedClipID, id(1));
        }
    }
}

TEST(TimelineReducer, Captions) {
    auto state = rowState();
    applying(state, Event::SetCaptionStyle{TimelineCaptionStyle::outline});
    applying(state, Event::SetCaptionsOn{false});
    EXPECT_FALSE(state.snapshot.captions);

    TimelineTranscript transcript;
    transcript.source = "primary";
    transcript.words = {TimelineCaptionWord{0, 0.5, "hello"}};
    applying(state, Event::SetTranscript{transcript});
    ASSERT_TRUE(state.snapshot.captions);
    EXPECT_FALSE(state.snapshot.captions->on);
    EXPECT_EQ(state.snapshot.captions->style, TimelineCaptionStyle::box);
    EXPECT_EQ(state.snapshot.captions->transcripts, (std::vector{transcript}));

    applying(state, Event::SetCaptionsOn{true});
    applying(state, Event::SetCaptionStyle{TimelineCaptionStyle::plain});
    EXPECT_TRUE(state.snapshot.captions->on);
    EXPECT_EQ(state.snapshot.captions->style, TimelineCaptionStyle::plain);
    EXPECT_EQ(state.snapshot.captions->transcripts.size(), 1u);

    auto fresh = rowState();
    applying(fresh, Event::SetCaptionsOn{true});
    EXPECT_EQ(fresh.snapshot.captions, (TimelineCaptions{true, TimelineCaptionStyle::box, {}}));
    EXPECT_EQ(fresh.statusMessage, "before");
}

TEST(TimelineReducer, PlacingAudioAndMusic) {
    auto state = rowState();
    auto take = audioSource("take2", "Take 2");
    applying(state, Event::AddAudioClip{audioClip(1, 0, 3, 22, 1, "take2"), take});
    EXPECT_EQ(state.snapshot.audioClips[2].start, 8); // slid right past both clips it would overlap
    EXPECT_EQ(state.snapshot.audioClips.back().id, id(22));
    EXPECT_EQ(state.snapshot.audioSources.size(), 2u);
    EXPECT_EQ(state.selectedItems(), (std::vector{Item::audio(id(22))}));
    EXPECT_EQ(state.statusMessage, "Added Take 2.");
    applying(state, Event::AddAudioClip{audioClip(30, 0, 1, 23, 1, "take2"), take});
    EXPECT_EQ(state.snapshot.audioSources.size(), 2u);

    auto song = audioSource("song2", "Tune");
    auto music = rowState();
    applying(music, Event::AddMusicClips{{}, song});
    EXPECT_EQ(music, rowState());
    applying(music,
             Event::AddMusicClips{{audioClip(40, 0, 5, 33, 1, "song2"), audioClip(40, 0, 5, 34, 1, "song2")}, song});
    EXPECT_EQ(music.snapshot.musicClips.size(), 5u);
    EXPECT_EQ(music.snapshot.musicClips[4].start, 45);
    EXPECT_EQ(music.selectedItems(), (std::vector{Item::audio(id(33))}));
    EXPECT_EQ(music.statusMessage, "Added Tune to the music row.");
    expectNormalizedRow(music.snapshot.musicClips);
}

// Music added in one step lands where placing each clip in turn puts it, also the clips that follow each other past
// the row's end, which a fill lays in one pass: one of a hundred thousand short plays is laid in the same step.
TEST(TimelineReducer, AddedMusicLandsWherePlacingEachClipPutsIt) {
    auto song = audioSource("song2", "Tune");
    auto play = [](double start, double length, int number) { return audioClip(start, 0, length, number, 1, "song2"); };
    struct Case {
        const char* name;
        std::vector<TimelineAudioClip> clips;
    };
    const Case cases[] = {
        {"a fill after the row's end", {play(25, 3, 40), play(28, 3, 41), play(31, 1, 42)}},
        {"clips inside the row", {play(5, 3, 40), play(5, 3, 41)}},
        {"past the end, then back inside, then past again", {play(30, 2, 40), play(1, 2, 41), play(26, 2, 42)}},
        {"clips of no length at the row's end", {play(25, 0, 40), play(25, 0, 41), play(25, 2, 42)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = rowState();
        applying(state, Event::AddMusicClips{c.clips, song});
        std::vector<TimelineAudioClip> expected = rowState().snapshot.musicClips;
        for (const auto& clip : c.clips) expected = TimelineAudioTrack::placing(clip, expected);
        EXPECT_EQ(state.snapshot.musicClips, expected);
        expectNormalizedRow(state.snapshot.musicClips);
    }

    std::vector<TimelineAudioClip> fill;
    double start = 0;
    for (int i = 0; i < 100000; ++i, start += 0.06) fill.push_back(play(start, 0.06, 1000 + i));
    auto empty = TimelineEditState::empty();
    applying(empty, Event::AddMusicClips{fill, song});
    EXPECT_EQ(empty.snapshot.musicClips, fill);
}

TEST(TimelineReducer, AudioRowEdits) {
    struct Case {
        std::string what;
        Event event;
        std::function<void(TimelineEditSnapshot&)> expectedChange; // applied to rowState's snapshot
        std::string status;
        bool audioStaysSelected;
    };
    auto voice = [](TimelineEditSnapshot& s) -> std::vector<TimelineAudioClip>& { return s.audioClips.edit(); };
    auto music = [](TimelineEditSnapshot& s) -> std::vector<TimelineAudioClip>& { return s.musicClips.edit(); };
    std::vector<Case> cases{
        {"delete a voice clip", Event::DeleteAudioClip{id(21)}, [&](auto& s) { voice(s).pop_back(); }, "before", false},
        {"delete a music clip", Event::DeleteAudioClip{id(32)}, [&](auto& s) { music(s).pop_back(); }, "before", true},
        {"delete an unknown clip", Event::DeleteAudioClip{id(99)}, [](auto&) {}, "before", true},
        {"cut a voice range", Event::DeleteAudioRange{5, 9}, [&](auto& s) { voice(s).pop_back(); }, "before", false},
        {"cut a music range", Event::DeleteMusicRange{20, 30}, [&](auto& s) { music(s).pop_back(); }, "before", true},
        {"cut a range holding nothing", Event::DeleteAudioRange{4.5, 5.5}, [](auto&) {}, "before", true},
        {"trim", Event::TrimAudioClip{id(21), false, 7}, [&](auto& s) { voice(s)[1].sourceEnd = 1; }, "before", true},
        {"trim refused", Event::TrimAudioClip{id(21), false, 9}, [](auto&) {}, "That clip can't be trimmed further.",
         true},
        {"trim an unknown clip", Event::TrimAudioClip{id(99), false, 1}, [](auto&) {}, "before", true},
        {"move", Event::MoveAudioClip{id(21), 12}, [&](auto& s) { voice(s)[1].start = 12; }, "before", true},
        {"speed", Event::SetAudioClipSpeed{id(20), 2}, [&](auto& s) { voice(s)[0].speed = 2; }, "before", true},
        {"voice volume", Event::SetAudioClipVolume{id(20), 1.5}, [](auto&) {}, "before", true},
        {"voice volume lowered", Event::SetAudioClipVolume{id(20), 0.25}, [&](auto& s) { voice(s)[0].volume = 0.25; },
         "before", true},
        {"voice mute", Event::SetAudioClipMuted{id(21), true}, [&](auto& s) { voice(s)[1].muted = true; }, "before",
         true},
        {"song volume", Event::SetAudioClipVolume{id(31), 0.5},
         [&](auto& s) { music(s)[0].volume = music(s)[1].volume = 0.5; }, "before", true},
        {"song mute", Event::SetAudioClipMuted{id(30), true},
         [&](auto& s) { music(s)[0].muted = music(s)[1].muted = true; }, "before", true},
        {"clean-up on", Event::SetAudioClipCleanup{id(20), true}, [&](auto& s) { voice(s)[0].voiceCleanup = true; },
         "before", true},
        {"clean-up already off", Event::SetAudioClipCleanup{id(20), false}, [](auto&) {}, "before", true},
    };
    for (const auto& c : cases) {
        auto state = rowState();
        auto expected = state.snapshot;
        c.expectedChange(expected);
        EXPECT_TRUE(applying(state, c.event).empty()) << c.what;
        EXPECT_EQ(state.snapshot, expected) << c.what;
        EXPECT_EQ(state.statusMessage, c.status) << c.what;
        EXPECT_EQ(state.selectedAudioClipID.has_value(), c.audioStaysSelected) << c.what;
        EXPECT_EQ(state.selectedClipID, id(1)) << c.what;
    }
}

TEST(TimelineReducer, CleanupOffIsStoredAsAbsent) {
    auto state = rowState();
    state.snapshot.audioClips.edit()[0].voiceCleanup = true;
    applying(state, Event::SetAudioClipCleanup{id(20), false});
    EXPECT_FALSE(state.snapshot.audioClips[0].voiceCleanup);
}

TEST(TimelineReducer, OneSettingForEveryVoiceClip) {
    auto state = rowState();
    applying(state, Event::SetAllVoiceClips{1.8, true, true});
    for (const auto& clip : state.snapshot.audioClips) {
        EXPECT_EQ(clip.volume, 1.0);
        EXPECT_TRUE(clip.muted);
        EXPECT_EQ(clip.voiceCleanup, true);
    }
    EXPECT_EQ(state.snapshot.musicClips, rowState().snapshot.musicClips);
    applying(state, Event::SetAllVoiceClips{1, false, false});
    EXPECT_EQ(state.snapshot, rowState().snapshot);
}

TEST(TimelineReducer, ReplacingTheMusicRow) {
    auto state = rowState();
    std::vector<TimelineAudioClip> same = rowState().snapshot.musicClips;
    std::reverse(same.begin(), same.end()); // normalizes back to the current row
    applying(state, Event::ReplaceMusicRow{same, "Fitted music."});
    EXPECT_EQ(state, rowState());

    applying(state, Event::ReplaceMusicRow{{audioClip(-2, 0, 3, 35, 1, "song"), audioClip(0, 0, 3, 36, 1, "song")},
                                           "Fitted music."});
    EXPECT_EQ(state.snapshot.musicClips[0].start, 0);
    EXPECT_EQ(state.snapshot.musicClips[1].start, 3);
    EXPECT_EQ(state.selectedItems(), (std::vector{Item::audio(id(35))}));
    EXPECT_EQ(state.statusMessage, "Fitted music.");

    state.selectedAudioClipID = id(20);
    applying(state, Event::ReplaceMusicRow{{}, "Removed music."});
    EXPECT_TRUE(state.snapshot.musicClips.empty());
    EXPECT_EQ(state.selectedAudioClipID, id(20)); // still on the voice row
    EXPECT_EQ(state.statusMessage, "Removed music.");
}

TEST(TimelineReducer, EventsReachTheHandlersOfTheOtherParts) {
    struct Case {
        std::string what;
        Event event;
        std::string status;
    };
    FacecamSettings look;
    TimelineZoomRegion generated;
    generated.id = id(11);
    generated.span = {7, 8};
    std::vector<Case> cases{
        {"add a zoom", Event::Add{TimelineRegionKind::zoom, 5, 30}, "Added zoom at 0:05."},
        {"replace automatic zooms", Event::ReplaceAutoZooms{{generated}}, "Generated 1 automatic zoom."},
        {"split the camera", Event::SplitCameraClip{4.25, 30, look}, "Split camera at 0:04."},
        {"camera settings", Event::UpdateCameraClipSettings{id(50), look}, "Updated camera settings."},
        {"merge with no neighbour", Event::MergeCameraClip{id(50), TimelineCameraMergeDirection::next}, "before"},
        {"delete the only camera clip", Event::DeleteCameraClip{id(50), 30, look},
         "Cannot delete the only camera clip."},
        {"restore a voice gap that plays", Event::RestoreVoiceGap{"take", 0.5, 1, 30}, "Those words already play."},
    };
    for (const auto& c : cases) {
        auto state = rowState();
        applying(state, c.event);
        EXPECT_EQ(state.statusMessage, c.status) << c.what;
    }

    auto state = rowState();
    applying(state, Event::EnsureCameraClips{30, look});
    ASSERT_EQ(state.snapshot.cameraClips.size(), 1u);
    EXPECT_EQ(state.snapshot.cameraClips[0].span, (TimelineSpan{0, 30}));
}

TEST(TimelineReducer, HidingAutomaticZoomsDropsASelectedOneThatWentWithThem) {
    for (auto mode : {TimelineZoomMode::manual, TimelineZoomMode::automatic}) {
        auto state = rowState();
        state.snapshot.zoomRegions.edit()[0].mode = mode;
        state.setSelection({Item::zoom(id(10)), Item::clip(id(1))});
        applying(state, Event::SetAutoZoomsOff{true});
        bool hidden = mode == TimelineZoomMode::automatic;
        EXPECT_EQ(state.snapshot.zoomRegions.empty(), hidden);
        EXPECT_EQ(state.selectedItems().size(), hidden ? 0u : 2u);
        applying(state, Event::SetAutoZoomsOff{false});
        auto expected = rowState().snapshot.zoomRegions.get();
        expected[0].mode = mode;
        EXPECT_EQ(state.snapshot.zoomRegions, expected); // back unchanged
    }
}

TEST(TimelineReducer, MutedRows) {
    auto state = rowState();
    applying(state, Event::SetRowMuted{TimelineMuteRow::voice, true});
    applying(state, Event::SetRowMuted{TimelineMuteRow::clips, true});
    EXPECT_EQ(state.snapshot.mutedRows, (std::vector{TimelineMuteRow::clips, TimelineMuteRow::voice}));
    EXPECT_EQ(state.statusMessage, "before");
}

} // namespace
