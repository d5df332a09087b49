#include "TimelineTestSupport.h"

#include "Editor/Foundation/ChunkedList.h"
#include "Editor/TimelineEdits/EditorHistory.h"
#include "Editor/TimelineEdits/TimelineEditDriver.h"
#include "Editor/TimelineEdits/TimelineHistoryStorage.h"

#include <random>

using namespace TimelineTest;
using Event = TimelineEditEvent;
using Item = TimelineSelectedItem;

namespace {

TEST(EditorHistory, StacksMoveStatesBetweenThem) {
    EditorHistory<int> history;
    auto differ = [](const int& a, const int& b) { return a != b; };
    history.recordChange(1, 1, differ);
    EXPECT_FALSE(history.canUndo());
    history.recordChange(1, 2, differ);
    history.recordChange(2, 3, differ);
    EXPECT_EQ(history.undo(3), 2);
    EXPECT_EQ(history.undo(2), 1);
    EXPECT_FALSE(history.undo(1));
    EXPECT_EQ(history.redoStack(), (std::vector{3, 2}));
    EXPECT_EQ(history.redo(1), 2);
    history.recordChange(2, 5, differ);
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undoStack(), (std::vector{1, 2}));
}

TEST(ChunkedList, NeighbouringVersionsShareTheChunksTheyHaveInCommon) {
    std::vector<double> items;
    for (int i = 0; i < 1000; ++i) items.push_back(i * 0.5);
    const ChunkedList<double> base(items, nullptr);
    EXPECT_EQ(base.items(), items);
    EXPECT_GT(base.chunkCount(), 1000 / ChunkedList<double>::maximumChunk);

    struct Case {
        std::string what;
        std::function<void(std::vector<double>&)> change;
    };
    std::vector<Case> cases{
        {"one element changed", [](auto& v) { v[500] = -1; }},
        {"one element inserted", [](auto& v) { v.insert(v.begin() + 300, -1); }},
        {"one element removed", [](auto& v) { v.erase(v.begin() + 700); }},
        {"first and last changed", [](auto& v) { v.front() = v.back() = -1; }},
    };
    for (const auto& c : cases) {
        auto changed = items;
        c.change(changed);
        const ChunkedList<double> version(changed, &base);
        EXPECT_EQ(version.items(), changed) << c.what;
        // Chunk ends follow the elements, so only the chunks around a change are new.
        EXPECT_GE(version.sharedChunks(base) + 4, version.chunkCount()) << c.what;
    }
    EXPECT_EQ(ChunkedList<double>(items, &base).sharedChunks(base), base.chunkCount());
    EXPECT_TRUE(ChunkedList<double>({}, &base).items().empty());
}

TEST(TimelineHistoryStorage, KeepsEveryFieldOfTheState) {
    TimelineEditState state = TimelineEditState::empty();
    auto& s = state.snapshot;
    TimelineZoomRegion zoom;
    zoom.id = id(1);
    s.zoomRegions = {zoom};
    zoom.id = id(2);
    s.hiddenAutoZooms = {zoom};
    TimelineAnnotationRegion note;
    note.text = "note";
    s.annotationRegions = {note};
    s.cameraClips = {TimelineCameraClip{id(3), {0, 4}, {}}};
    s.trimRegions = {TimelineTrimRegion{id(4), {1, 2}}};
    s.clipSplitTimes = {3.5};
    s.clipSpeeds = {{1, 2.0}};
    s.setClips(numberedClips({clip(0, 3), clip(5, 9)}), 10);
    s.sources = {TimelineSource{"S", TimelineSource::Kind::file, "mov", 120, "Demo"}};
    s.audioSources = {TimelineAudioSource{"take", TimelineAudioSource::Kind::voiceover, "m4a", "Take"}};
    s.audioClips = {audioClip(0, 0, 1, 20)};
    s.musicClips = {audioClip(0, 0, 9, 30, 1, "song")};
    s.mutedRows = {TimelineMuteRow::music};
    s.autoZoomsOff = true;
    s.captions = TimelineCaptions{true, TimelineCaptionStyle::plain, {}};
    state.additionalSelection = {Item::zoom(id(1))};
    state.selectedCameraClipID = id(3);
    state.statusMessage = "kept";

    auto entry = TimelineHistoryStorage::store(state, nullptr);
    EXPECT_EQ(TimelineHistoryStorage::restore(entry), state);
    auto withoutClipList = state;
    withoutClipList.snapshot.clipList.reset();
    EXPECT_EQ(TimelineHistoryStorage::restore(TimelineHistoryStorage::store(withoutClipList, &entry)), withoutClipList);
}

// Draws editor-like events: mostly edits of elements that exist, at times inside the timeline, now and then a
// stale id or a time outside it, the way a user's clicks and drags reach the driver.
class EditorLikeEvents {
public:
    explicit EditorLikeEvents(unsigned seed) : random_(seed) {}

    Event next(const TimelineEditState& state) {
        const auto& s = state.snapshot;
        auto clips = s.clips(minuteRecording);
        double end = TimelineClipList::outputDuration(clips);
        switch (pick(48)) {
        case 0:
            return Event::SplitClip{time(end), minuteRecording};
        case 1:
            return Event::DeleteClip{clipID(clips), minuteRecording};
        case 2:
            return Event::DeleteOutputRange{time(end), time(end), minuteRecording};
        case 3:
            return Event::TrimClip{clipID(clips), chance(), time(end), minuteRecording};
        case 4:
            return Event::SetClipSpeed{clipID(clips), uniform(0.5, 2.5), minuteRecording};
        case 5:
            return Event::MoveClip{clipID(clips), int64_t(pick(6)) - 1, minuteRecording};
        case 6:
            return Event::SetClipSounds{{{clipID(clips), {uniform(0, 1.2), chance(), 1, false, chance()}}},
                                        minuteRecording};
        case 7:
            return Event::SetClipCameraLayout{clipID(clips), TimelineCameraLayout(pick(3)), minuteRecording};
        case 8:
            return addClip(clips);
        case 9:
            return Event::SplitSelected{time(end), minuteRecording};
        case 10:
            return Event::ToggleSelected{anyItem(s, clips)};
        case 11:
            return Event::SelectClip{clipID(clips)};
        case 12:
            return Event::AddAudioClip{audioClip(time(end), 0, uniform(0.5, 4), int(1000 + serial_++), 1, "take"),
                                       source("take")};
        case 13:
            return Event::DeleteAudioClip{audioID(s)};
        case 14:
            return Event::DeleteAudioRange{time(end), time(end)};
        case 15:
            return Event::TrimAudioClip{audioID(s), chance(), time(end)};
        case 16:
            return Event::MoveAudioClip{audioID(s), time(end)};
        case 17:
            return Event::SetAudioClipSpeed{audioID(s), uniform(0.8, 2.2)};
        case 18:
            return Event::SetAudioClipVolume{audioID(s), uniform(0, 1.3)};
        case 19:
            return Event::SetAudioClipMuted{audioID(s), chance()};
        case 20:
            return Event::AddMusicClips{{audioClip(time(end), 0, uniform(2, 20), int(1000 + serial_++), 1, "song")},
                                        source("song")};
        case 21:
            return Event::DeleteMusicRange{time(end), time(end)};
        case 22:
            return Event::SetAudioClipCleanup{audioID(s), chance()};
        case 23:
            return Event::SetAllVoiceClips{uniform(0, 1), chance(), chance()};
        case 24:
            return Event::SetRowMuted{TimelineMuteRow(pick(3)), chance()};
        case 25:
            return Event::SetAutoZoomsOff{chance()};
        case 26:
            return Event::SetCaptionsOn{chance()};
        case 27:
            return Event::RestoreVideoGap{std::nullopt, uniform(0, minuteRecording), uniform(0, minuteRecording),
                                          minuteRecording, minuteRecording};
        case 28:
            return Event::AddZoomRegion{zoom(time(minuteRecording))};
        case 29:
            return Event::DeepenZoom{zoomID(s)};
        case 30:
            return Event::UpdateZoomDepth{zoomID(s), uniform(0.5, 6)};
        case 31:
            return Event::UpdateZoomFocus{zoomID(s), uniform(-0.2, 1.2), uniform(-0.2, 1.2)};
        case 32:
            return Event::UpdateZoomAnimationPreset{zoomID(s), TimelineZoomAnimationPreset(pick(5))};
        case 33:
            return Event::UpdateZoomSoftness{zoomID(s), chance() ? std::optional(uniform(-1, 2)) : std::nullopt};
        case 34:
            return Event::UpdateZoomSpan{zoomID(s), time(minuteRecording), time(minuteRecording), minuteRecording};
        case 35:
            return Event::DeleteSelection{chance() ? std::optional(minuteRecording) : std::nullopt};
        case 36:
            return Event::Add{TimelineRegionKind::zoom, time(minuteRecording), minuteRecording};
        case 37:
            return Event::SplitCameraClip{time(minuteRecording), minuteRecording, FacecamSettings{}};
        case 38:
            return Event::Select{TimelineRegionKind::zoom, zoomID(s)};
        case 39:
            return Event::ReplaceAutoZooms{{zoom(time(minuteRecording)), zoom(time(minuteRecording))}};
        case 40:
            return Event::ReplaceMusicRow{{audioClip(time(end), 0, uniform(2, 9), int(1000 + serial_++), 1, "song")},
                                          "Fitted."};
        case 41:
            return Event::UpdateCameraClipSettings{idFrom(s.cameraClips), FacecamSettings{}};
        case 42:
            return Event::MergeCameraClip{idFrom(s.cameraClips), TimelineCameraMergeDirection(pick(2))};
        case 43:
            return Event::DeleteCameraClip{idFrom(s.cameraClips), minuteRecording, FacecamSettings{}};
        case 44:
            return Event::RestoreVoiceGap{"take", uniform(0, 4), uniform(0, 4), minuteRecording};
        case 45:
            return Event::SelectAudioClip{audioID(s)};
        case 46:
            return Event::SetClipSounds{{{clipID(clips), {}}}, minuteRecording};
        default:
            return pick(50) == 0 ? Event(Event::Reset{}) : Event(Event::ClearSelection{});
        }
    }

private:
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }
    bool chance() { return pick(2) == 0; }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }
    double time(double end) { return uniform(-1, end + 1); }

    template <typename List>
    QUuid idFrom(const List& list) {
        if (list.empty() || pick(10) == 0) return id(int(9000 + pick(5)));
        return list[pick(list.size())].id;
    }
    QUuid clipID(const std::vector<TimelineClip>& clips) { return idFrom(clips); }
    QUuid audioID(const TimelineEditSnapshot& s) { return chance() ? idFrom(s.audioClips) : idFrom(s.musicClips); }
    QUuid zoomID(const TimelineEditSnapshot& s) { return idFrom(s.zoomRegions); }

    Item anyItem(const TimelineEditSnapshot& s, const std::vector<TimelineClip>& clips) {
        switch (pick(3)) {
        case 0:
            return Item::clip(clipID(clips));
        case 1:
            return Item::zoom(zoomID(s));
        default:
            return Item::audio(audioID(s));
        }
    }

    TimelineAudioSource source(const std::string& sourceID) {
        TimelineAudioSource result;
        result.id = sourceID;
        result.displayName = sourceID;
        return result;
    }

    TimelineZoomRegion zoom(double start) {
        TimelineZoomRegion result;
        result.id = id(int(1000 + serial_++));
        result.span = {start, start + uniform(0.3, 3)};
        result.mode = chance() ? TimelineZoomMode::automatic : TimelineZoomMode::manual;
        return result;
    }

    Event addClip(const std::vector<TimelineClip>& clips) {
        TimelineSource added;
        added.id = "S" + std::to_string(pick(3));
        added.displayName = added.id;
        TimelineClip clip = TimelineTest::clip(0, uniform(1, 8), 1, int(1000 + serial_++));
        clip.source = added.id;
        return Event::AddClip{clip, added, {zoom(uniform(0, 5))}, minuteRecording, int64_t(pick(clips.size() + 2)) - 1};
    }

    std::mt19937 random_;
    std::size_t serial_ = 0;
};

// Clip ids unique with the output adding up, both rows normalized.
void expectConsistent(const TimelineEditState& state) {
    expectSoundClipList(state.snapshot.clips(minuteRecording));
    expectNormalizedRow(state.snapshot.audioClips);
    expectNormalizedRow(state.snapshot.musicClips);
}

void expectSameExceptStatus(TimelineEditState actual, TimelineEditState expected, const std::string& status) {
    EXPECT_EQ(actual.statusMessage, status);
    actual.statusMessage = expected.statusMessage;
    EXPECT_TRUE(actual == expected);
}

TEST(TimelineEditHistory, UndoAndRedoAfterEveryOneOfManyEditorLikeEvents) {
    TimelineEditDriver driver;
    TimelineEditSnapshot start;
    start.setClips(numberedClips({clip(0, 20), clip(20, 40), clip(40, 60)}), minuteRecording);
    start.audioClips = {audioClip(5, 0, 3, 20), audioClip(30, 0, 6, 21)};
    driver.applySnapshot(start);

    EditorLikeEvents events(20240611);
    int recorded = 0;
    for (int step = 0; step < 10'000; ++step) {
        const TimelineEditState before = driver.state();
        const auto revision = driver.historyRevision();
        Event event = events.next(before);
        driver.send(event);
        const TimelineEditState after = driver.state();
        SCOPED_TRACE("step " + std::to_string(step) + ", event " + std::to_string(event.value.index()));
        expectConsistent(after);
        if (after.snapshot == before.snapshot) {
            EXPECT_EQ(driver.historyRevision(), revision); // no step for an edit that changed nothing
            continue;
        }
        ++recorded;
        ASSERT_TRUE(driver.canUndo());
        driver.undo();
        expectSameExceptStatus(driver.state(), before, "Undid timeline edit.");
        driver.redo();
        expectSameExceptStatus(driver.state(), after, "Redid timeline edit.");
        if (HasFailure()) break;
    }
    EXPECT_GT(recorded, 3000); // the run really edits
}

} // namespace
