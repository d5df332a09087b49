// Random sequences of edits with random values, NaN and infinities among them: whatever the user (or a broken
// caller) sends, the timeline must stay one that the autosave can write and that reads back as written.

#include "TimelineTestSupport.h"

#include "Editor/Timeline/TimelineJsonWriter.h"
#include "Editor/TimelineEdits/TimelineEditDriver.h"
#include "Editor/TimelineEdits/TimelineEditReducer.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <random>

using namespace TimelineTest;
using Editor::TimelineEditReducer::applying;
using Event = TimelineEditEvent;

namespace {

class RandomEdits {
public:
    explicit RandomEdits(uint64_t seed) : random_(seed) {}

    Event next(const TimelineEditState& state);

private:
    bool chance(int percent) { return int(random_() % 100) < percent; }
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
    template <typename T>
    const T& oneOf(const std::vector<T>& values) {
        return values[random_() % values.size()];
    }

    // Mostly a time on or near the recording; now and then a value no edit expects.
    double value() {
        static const std::vector<double> odd = {std::numeric_limits<double>::quiet_NaN(),
                                                std::numeric_limits<double>::infinity(),
                                                -std::numeric_limits<double>::infinity(),
                                                -0.0,
                                                std::numeric_limits<double>::denorm_min(),
                                                1e15,
                                                -1e15,
                                                1.7e308,
                                                -1.7e308};
        return chance(12) ? oneOf(odd) : uniform(-3, halfMinuteRecording + 5);
    }
    double duration() { return chance(90) ? halfMinuteRecording : value(); }
    double volume() { return chance(80) ? uniform(-0.5, 1.5) : value(); }
    // A caption time as the transcriber gives it (whole milliseconds: reading rounds to them), or no time at all.
    double wordTime() {
        return chance(90) ? double(random_() % 40000) / 1000 : std::numeric_limits<double>::infinity();
    }

    QUuid idOf(std::vector<QUuid> known) {
        if (known.empty() || chance(10)) return QUuid::createUuid();
        return oneOf(known);
    }
    QUuid clipID(const TimelineEditState& state);
    QUuid audioID(const TimelineEditState& state);
    QUuid zoomID(const TimelineEditState& state);
    QUuid cameraID(const TimelineEditState& state);

    TimelineClip newClip();
    TimelineAudioClip newAudioClip(const std::string& source);
    TimelineZoomRegion newZoom();
    FacecamSettings facecam();

    std::mt19937_64 random_;
};

QUuid RandomEdits::clipID(const TimelineEditState& state) {
    std::vector<QUuid> ids;
    for (const auto& clip : state.snapshot.clips(halfMinuteRecording)) ids.push_back(clip.id);
    return idOf(ids);
}

QUuid RandomEdits::audioID(const TimelineEditState& state) {
    std::vector<QUuid> ids;
    for (const auto* row : {&state.snapshot.audioClips, &state.snapshot.musicClips})
        for (const auto& clip : *row) ids.push_back(clip.id);
    return idOf(ids);
}

QUuid RandomEdits::zoomID(const TimelineEditState& state) {
    std::vector<QUuid> ids;
    for (const auto& zoom : state.snapshot.zoomRegions) ids.push_back(zoom.id);
    return idOf(ids);
}

QUuid RandomEdits::cameraID(const TimelineEditState& state) {
    std::vector<QUuid> ids;
    for (const auto& clip : state.snapshot.cameraClips) ids.push_back(clip.id);
    return idOf(ids);
}

TimelineClip RandomEdits::newClip() {
    TimelineClip clip = TimelineTest::clip(value(), value(), chance(80) ? 1.5 : value());
    if (chance(50)) clip.source = "added";
    if (chance(30)) clip.sound = TimelineRecordingSound{volume(), chance(50), volume(), chance(50), chance(50)};
    return clip;
}

TimelineAudioClip RandomEdits::newAudioClip(const std::string& source) {
    TimelineAudioClip clip = audioClip(value(), value(), value(), 0, chance(80) ? 1.0 : value(), source);
    clip.id = QUuid::createUuid();
    clip.volume = volume();
    return clip;
}

TimelineZoomRegion RandomEdits::newZoom() {
    TimelineZoomRegion zoom = zoomRegion(0, value(), value());
    zoom.id = QUuid::createUuid();
    zoom.depth = chance(80) ? 2 : value();
    zoom.focusX = chance(80) ? 0.3 : value();
    if (chance(30)) zoom.softness = value();
    zoom.mode = chance(50) ? TimelineZoomMode::automatic : TimelineZoomMode::manual;
    return zoom;
}

FacecamSettings RandomEdits::facecam() {
    FacecamSettings settings;
    settings.size = value();
    settings.margin = value();
    settings.cornerRadius = value();
    settings.borderWidth = value();
    return settings;
}

Event RandomEdits::next(const TimelineEditState& state) {
    const TimelineAudioSource voice{"voice", TimelineAudioSource::Kind::voiceover, "m4a", "Voice"};
    const TimelineAudioSource song{"song", TimelineAudioSource::Kind::file, "mp3", "Song"};
    const TimelineSource added{"added", TimelineSource::Kind::file, "mov", std::nullopt, "Added"};
    switch (random_() % 40) {
    case 0:
        return Event::Add{TimelineRegionKind::zoom, value(), duration()};
    case 1:
        return Event::SplitClip{value(), duration()};
    case 2:
        return Event::DeleteClip{clipID(state), duration()};
    case 3:
        return Event::DeleteOutputRange{value(), value(), duration()};
    case 4:
        return Event::TrimClip{clipID(state), chance(50), value(), duration()};
    case 5:
        return Event::SetClipSpeed{clipID(state), value(), duration()};
    case 6:
        return Event::AddClip{newClip(), added, chance(30) ? std::vector{newZoom()} : std::vector<TimelineZoomRegion>{},
                              duration(),
                              chance(50) ? std::optional<int64_t>(int64_t(random_() % 5) - 1) : std::nullopt};
    case 7:
        return Event::MoveClip{clipID(state), int64_t(random_() % 6) - 1, duration()};
    case 8:
        return Event::SplitSelected{value(), duration()};
    case 9:
        return Event::AddAudioClip{newAudioClip("voice"), voice};
    case 10:
        return Event::DeleteAudioRange{value(), value()};
    case 11:
        return Event::TrimAudioClip{audioID(state), chance(50), value()};
    case 12:
        return Event::MoveAudioClip{audioID(state), value()};
    case 13:
        return Event::SetAudioClipSpeed{audioID(state), value()};
    case 14:
        return Event::SetAudioClipVolume{audioID(state), volume()};
    case 15:
        return Event::AddMusicClips{{newAudioClip("song"), newAudioClip("song")}, song};
    case 16:
        return Event::DeleteMusicRange{value(), value()};
    case 17:
        return Event::ReplaceMusicRow{{newAudioClip("song")}, "Replaced."};
    case 18:
        return Event::SetClipSounds{{{clipID(state), {volume(), false, volume(), chance(50), chance(50)}}}, duration()};
    case 19:
        return Event::SetAllVoiceClips{volume(), chance(30), chance(30)};
    case 20:
        return Event::SetClipCameraLayout{
            clipID(state), chance(50) ? TimelineCameraLayout::hidden : TimelineCameraLayout::fullScreen, duration()};
    case 21:
        return Event::SetAutoZoomsOff{chance(50)};
    case 22: {
        TimelineTranscript transcript{chance(50) ? "primary" : "voice", TimelineTranscriptTrack::mic, "en-US", {}};
        std::vector<TimelineCaptionWord> words;
        for (int i = int(random_() % 4); i > 0; --i) {
            double start = wordTime();
            words.push_back({start, std::max(start, wordTime()), "word"});
        }
        transcript.words = std::move(words);
        return Event::SetTranscript{std::move(transcript)};
    }
    case 23:
        return Event::RestoreVideoGap{chance(50) ? std::nullopt : std::optional<std::string>("added"), value(), value(),
                                      chance(70) ? halfMinuteRecording : value(), duration()};
    case 24:
        return Event::RestoreVoiceGap{"voice", value(), value(), duration()};
    case 25:
        return Event::AddZoomRegion{newZoom()};
    case 26:
        return Event::EnsureCameraClips{duration(), facecam()};
    case 27:
        return Event::SplitCameraClip{value(), duration(), facecam()};
    case 28:
        return Event::UpdateCameraClipSettings{cameraID(state), facecam()};
    case 29:
        return Event::MergeCameraClip{cameraID(state), chance(50) ? TimelineCameraMergeDirection::previous
                                                                  : TimelineCameraMergeDirection::next};
    case 30:
        return Event::DeleteCameraClip{cameraID(state), duration(), facecam()};
    case 31:
        return Event::Select{TimelineRegionKind::zoom, zoomID(state)};
    case 32:
        return Event::DeleteSelection{chance(80) ? std::optional(duration()) : std::nullopt};
    case 33:
        return Event::UpdateSpan{TimelineRegionKind::zoom, zoomID(state), {value(), value()}, duration()};
    case 34:
        return Event::UpdateZoomDepth{zoomID(state), value()};
    case 35:
        return Event::UpdateZoomFocus{zoomID(state), value(), value()};
    case 36:
        return Event::UpdateZoomSoftness{zoomID(state), value()};
    case 37:
        return Event::UpdateZoomSpan{zoomID(state), value(), value(), duration()};
    case 38:
        return Event::ReplaceAutoZooms{{newZoom(), newZoom()}};
    default:
        return Event::ToggleSelected{chance(50) ? TimelineSelectedItem::clip(clipID(state))
                                                : TimelineSelectedItem::audio(audioID(state))};
    }
}

// The saved text of a snapshot; fails the test when it cannot be written.
std::string saved(const TimelineEditSnapshot& snapshot) {
    try {
        return Platform::dumpDocument(TimelineJson::writeSnapshot(snapshot));
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the snapshot cannot be saved: " << error.what();
        return {};
    }
}

} // namespace

TEST(TimelineEditProperties, RandomEditsAlwaysLeaveATimelineThatSavesAndReadsBackAsSaved) {
    for (uint64_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomEdits edits(seed);
        TimelineEditDriver driver;
        for (int step = 0; step < 60; ++step) {
            Event event = edits.next(driver.state());
            SCOPED_TRACE("step " + std::to_string(step) + ", event " + std::to_string(event.value.index()));
            if (step % 17 == 16)
                driver.undo();
            else
                driver.send(event);
            std::string text = saved(driver.state().snapshot);
            ASSERT_FALSE(text.empty());
            TimelineEditSnapshot readBack = readSnapshot(text);
            ASSERT_EQ(saved(readBack), text);
            expectNormalizedRow(driver.state().snapshot.audioClips.get());
            expectNormalizedRow(driver.state().snapshot.musicClips.get());
            if (testing::Test::HasFailure()) return;
        }
    }
}

namespace {

// The snapshot with captions on and one transcript of `words`.
TimelineEditSnapshot withTranscript(TimelineEditSnapshot snapshot, std::vector<TimelineCaptionWord> words) {
    snapshot.captions = TimelineCaptions{};
    snapshot.captions->on = true;
    snapshot.captions->transcripts =
        std::vector{TimelineTranscript{"primary", TimelineTranscriptTrack::mic, "en-US", std::move(words)}};
    return snapshot;
}

TimelineEditSnapshot withZoom(TimelineEditSnapshot snapshot, TimelineZoomRegion zoom) {
    std::vector<TimelineZoomRegion> zooms = snapshot.zoomRegions.get();
    zooms.push_back(std::move(zoom));
    snapshot.zoomRegions = std::move(zooms);
    return snapshot;
}

} // namespace

// The faults found one by one, each as the event that once stored NaN or infinity or cut instead of restoring.
TEST(TimelineEditProperties, EventsWithTimesThatAreNotFiniteChangeNothing) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    TimelineEditState start = TimelineEditState::empty();
    start.snapshot.setClips(numberedClips({clip(0, 10), clip(12, 30)}), halfMinuteRecording);
    start.snapshot.audioClips = std::vector{audioClip(0, 0, 8, 20), audioClip(10, 10, 18, 21)};
    start.snapshot.musicClips = std::vector{audioClip(0, 0, 30, 30, 1, "song")};
    start.statusMessage = "Before.";

    const TimelineAudioSource voice{"voice", TimelineAudioSource::Kind::voiceover, "m4a", "Voice"};
    const TimelineSource added{"added", TimelineSource::Kind::file, "mov", std::nullopt, "Added"};
    TimelineZoomRegion nanZoom = zoomRegion(40, nan, 3);
    TimelineZoomRegion infiniteZoom = zoomRegion(41, 1, infinity);
    auto restoring = [&](const std::function<void(TimelineEditSnapshot&)>& change) {
        TimelineEditSnapshot snapshot = start.snapshot;
        change(snapshot);
        return Event::ApplySnapshot{snapshot};
    };
    const std::vector<Event> refused = {
        Event::MoveAudioClip{id(20), nan},
        Event::MoveAudioClip{id(20), infinity},
        Event::AddAudioClip{audioClip(nan, 0, 4, 22), voice},
        Event::AddAudioClip{audioClip(20, 0, infinity, 22), voice},
        Event::AddMusicClips{{audioClip(0, 0, nan, 31, 1, "song")}, voice},
        Event::ReplaceMusicRow{{audioClip(infinity, 0, 4, 32, 1, "song")}, "Replaced."},
        Event::AddZoomRegion{nanZoom},
        Event::AddZoomRegion{infiniteZoom},
        Event::ReplaceAutoZooms{{infiniteZoom}},
        Event::AddClip{clip(0, infinity, 1, 50), added, {}, halfMinuteRecording, std::nullopt},
        Event::AddClip{clip(0, 4, nan, 50), added, {}, halfMinuteRecording, std::nullopt},
        Event::AddClip{clip(0, 4, 1, 50), added, {nanZoom}, halfMinuteRecording, std::nullopt},
        Event::RestoreVideoGap{std::nullopt, 10, 12, infinity, halfMinuteRecording},
        Event::RestoreVideoGap{std::nullopt, nan, 12, halfMinuteRecording, halfMinuteRecording},
        Event::RestoreVideoGap{std::nullopt, 12, 10, halfMinuteRecording,
                               halfMinuteRecording}, // lo above hi once cut 8 s
        Event::RestoreVideoGap{std::nullopt, 10, 10, halfMinuteRecording, halfMinuteRecording},
        Event::SetClipSounds{{{id(1), {nan, false, 1, false, false}}}, halfMinuteRecording},
        Event::SetAllVoiceClips{nan, false, false},
        Event::TrimClip{id(1), true, nan, halfMinuteRecording},
        Event::TrimClip{id(1), false, nan, halfMinuteRecording},
        Event::TrimAudioClip{id(20), true, nan},
        Event::TrimAudioClip{id(20), false, nan},
        Event::SetTranscript{{"primary", TimelineTranscriptTrack::mic, "en-US", {{1, infinity, "far"}}}},
        Event::ApplySnapshot{withTranscript(start.snapshot, {{1, 2, "near"}, {nan, 3, "lost"}})},
        Event::ApplySnapshot{withTranscript(withZoom(start.snapshot, infiniteZoom), {{1, 2, "near"}})},
        Event::ApplySnapshot{withZoom(start.snapshot, nanZoom)},
        restoring([&](auto& s) {
            s.clipList.emplace(std::vector{clip(0, 10), clip(12, nan)});
        }),
        restoring([&](auto& s) { s.audioClips = std::vector{audioClip(nan, 0, 8, 20)}; }),
        restoring([&](auto& s) { s.musicClips = std::vector{audioClip(0, 0, infinity, 30, 1, "song")}; }),
        restoring([&](auto& s) { s.hiddenAutoZooms = std::vector{infiniteZoom}; }),
    };
    for (const auto& event : refused) {
        SCOPED_TRACE(event.value.index());
        TimelineEditState state = start;
        applying(state, event);
        EXPECT_EQ(state.snapshot, start.snapshot);
        EXPECT_NE(state.statusMessage, "Restored.");
    }

    // The other edge of the same events still works.
    TimelineEditState restored = start;
    applying(restored, Event::RestoreVideoGap{std::nullopt, 10, 12, halfMinuteRecording, halfMinuteRecording});
    EXPECT_EQ(restored.statusMessage, "Restored.");
    TimelineEditState trimmed = start;
    applying(trimmed, Event::TrimClip{id(1), true, 2, halfMinuteRecording});
    EXPECT_EQ(trimmed.snapshot.clips(halfMinuteRecording)[0].start, 2);
}
