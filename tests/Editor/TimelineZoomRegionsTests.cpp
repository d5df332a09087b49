#include "Editor/TimelineEdits/PlaybackTime.h"
#include "Editor/TimelineEdits/TimelineZoomRegions.h"

#include "TimelineTestSupport.h"
#include "tests/support/NonFinite.h"

#include <cmath>
#include <limits>

using namespace TimelineTest;
namespace Zooms = Editor::TimelineZoomRegions;

namespace {

using TestSupport::infinity;
using TestSupport::notANumber;

TimelineZoomRegion numberedZoom(double start, double end, int number, TimelineZoomMode mode = TimelineZoomMode::manual,
                                std::optional<std::string> source = std::nullopt) {
    TimelineZoomRegion region;
    region.id = id(number);
    region.span = {start, end};
    region.mode = mode;
    region.source = std::move(source);
    return region;
}

std::vector<QUuid> idsOf(const std::vector<TimelineZoomRegion>& zooms) {
    std::vector<QUuid> ids;
    for (const auto& z : zooms) ids.push_back(z.id);
    return ids;
}

TEST(PlaybackTime, MinutesAndSeconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    for (auto [seconds, text] : {Case{0, "0:00"},
                                 {-0.0, "0:00"},
                                 {5.9, "0:05"},
                                 {65, "1:05"},
                                 {3725.4, "62:05"},
                                 {-3, "0:00"},
                                 {infinity, "0:00"},
                                 {notANumber, "0:00"},
                                 {59.999, "0:59"}}) {
        EXPECT_EQ(Editor::formatPlaybackTime(seconds), text) << seconds;
    }
    EXPECT_FALSE(Editor::formatPlaybackTime(1e300).empty()); // out of range, but no overflow
}

TEST(TimelineZoomRegions, AddingAZoomAtThePlayhead) {
    struct Case {
        const char* name;
        double time, duration;
        std::vector<TimelineZoomRegion> existing;
        std::optional<TimelineSpan> span; // the added zoom's, or nothing added
        std::string status;
    };
    for (const auto& c : std::vector<Case>{
             {"at 5", 5, 30, {}, TimelineSpan{5, 6}, "Added zoom at 0:05."},
             {"at 29.5", 29.5, 30, {}, TimelineSpan{29.5, 30}, "Added zoom at 0:29."},
             {"at the end", 30, 30, {}, TimelineSpan{29.9, 30}, "Added zoom at 0:29."},
             {"past the end", 45, 30, {}, TimelineSpan{29.9, 30}, "Added zoom at 0:29."},
             {"before the start", -3, 30, {}, TimelineSpan{0, 1}, "Added zoom at 0:00."},
             {"a NaN playhead", notANumber, 30, {}, TimelineSpan{0, 1}, "Added zoom at 0:00."},
             {"a short recording", 0.2, 0.5, {}, TimelineSpan{0.2, 0.5}, "Added zoom at 0:00."},
             {"touching the next zoom", 5, 30, {numberedZoom(6, 7, 1)}, TimelineSpan{5, 6}, "Added zoom at 0:05."},
             {"on another zoom",
              5,
              30,
              {numberedZoom(5.5, 7, 1)},
              std::nullopt,
              "Cannot place zoom on top of another zoom."},
             {"beside another source's zoom at the same seconds",
              5,
              30,
              {numberedZoom(4, 5.5, 1, TimelineZoomMode::manual, "B")},
              TimelineSpan{5, 6},
              "Added zoom at 0:05."},
             {"no video", 5, 0, {}, std::nullopt, "Open a video before adding timeline edits."},
             {"an endless video", 5, infinity, {}, std::nullopt, "Open a video before adding timeline edits."},
         }) {
        SCOPED_TRACE(c.name);
        TimelineEditState state = TimelineEditState::empty();
        state.snapshot.zoomRegions = c.existing;
        state.selectedAudioClipID = id(9);
        Zooms::add(state, TimelineRegionKind::zoom, c.time, c.duration);
        EXPECT_EQ(state.statusMessage, c.status);
        if (!c.span) {
            EXPECT_EQ(state.snapshot.zoomRegions.get(), c.existing);
            EXPECT_EQ(state.selectedAudioClipID, id(9));
            continue;
        }
        ASSERT_EQ(state.snapshot.zoomRegions.size(), c.existing.size() + 1);
        const TimelineZoomRegion& added = state.snapshot.zoomRegions.back();
        EXPECT_NEAR(added.span.start, c.span->start, 1e-12);
        EXPECT_NEAR(added.span.end, c.span->end, 1e-12);
        TimelineZoomRegion expected = added;
        expected.span = {};
        TimelineZoomRegion defaults;
        defaults.id = added.id;
        EXPECT_EQ(expected, defaults); // depth 1.75, focus centred, manual, balanced, nothing else set
        EXPECT_FALSE(added.id.isNull());
        EXPECT_EQ(state.selectedKind, TimelineRegionKind::zoom);
        EXPECT_EQ(state.selectedID, added.id);
        EXPECT_FALSE(state.selectedAudioClipID);
    }
}

TEST(TimelineZoomRegions, TrimsAndAnnotationsAreNotAdded) {
    for (auto [kind, status] : {std::pair{TimelineRegionKind::trim, "Use clip splitting instead of trim sections."},
                                {TimelineRegionKind::annotation, "Annotations are currently unavailable."}}) {
        TimelineEditState state = TimelineEditState::empty();
        state.snapshot.zoomRegions = {numberedZoom(0, 1, 1)};
        state.select(TimelineRegionKind::zoom, id(1));
        Zooms::add(state, kind, 5, 30);
        EXPECT_EQ(state.statusMessage, status);
        EXPECT_EQ(state.snapshot.zoomRegions.size(), 1u);
        EXPECT_FALSE(state.selectedID);
    }
}

TEST(TimelineZoomRegions, ReplacingAndSwitchingAutomaticZooms) {
    using Mode = TimelineZoomMode;
    TimelineEditState state = TimelineEditState::empty();
    state.snapshot.zoomRegions = {numberedZoom(8, 9, 1, Mode::manual), numberedZoom(2, 3, 2, Mode::automatic),
                                  numberedZoom(1, 2, 3, Mode::automatic, "B"),
                                  numberedZoom(0, 1, 4, Mode::manual, "B")};
    state.snapshot.hiddenAutoZooms = {numberedZoom(4, 5, 5, Mode::automatic),
                                      numberedZoom(6, 7, 6, Mode::automatic, "B")};
    state.select(TimelineRegionKind::zoom, id(1));

    Zooms::replaceAutoZooms(state,
                            {numberedZoom(9, 10, 10, Mode::manual), numberedZoom(3, 4, 11), numberedZoom(5, 6, 12)});
    EXPECT_EQ(idsOf(state.snapshot.zoomRegions), (std::vector{id(4), id(3), id(11), id(12), id(1), id(10)}));
    for (const auto& z : state.snapshot.zoomRegions) {
        bool generated = z.id == id(10) || z.id == id(11) || z.id == id(12);
        EXPECT_EQ(z.mode == Mode::automatic, generated || z.id == id(3)) << z.id.toString().toStdString();
    }
    EXPECT_EQ(idsOf(state.snapshot.hiddenAutoZooms), std::vector{id(6)});
    EXPECT_FALSE(state.selectedID);
    EXPECT_EQ(state.statusMessage, "Generated 3 automatic zooms.");

    // Switching off hides every automatic zoom, of every source; switching on brings the same ones back, sorted.
    const auto visible = state.snapshot.zoomRegions;
    Zooms::setAutoZoomsOff(state.snapshot, true);
    EXPECT_TRUE(state.snapshot.autoZoomsOff);
    EXPECT_EQ(idsOf(state.snapshot.zoomRegions), (std::vector{id(4), id(1)}));
    EXPECT_EQ(idsOf(state.snapshot.hiddenAutoZooms), (std::vector{id(6), id(3), id(11), id(12), id(10)}));
    Zooms::setAutoZoomsOff(state.snapshot, true);
    EXPECT_EQ(state.snapshot.hiddenAutoZooms.size(), 5u);
    Zooms::setAutoZoomsOff(state.snapshot, false);
    EXPECT_FALSE(state.snapshot.autoZoomsOff);
    EXPECT_TRUE(state.snapshot.hiddenAutoZooms.empty());
    EXPECT_EQ(idsOf(state.snapshot.zoomRegions), (std::vector{id(4), id(3), id(11), id(12), id(6), id(1), id(10)}));

    // Generated zooms become visible even while automatic zooms are off; the count reads in the singular.
    Zooms::setAutoZoomsOff(state.snapshot, true);
    Zooms::replaceAutoZooms(state, {numberedZoom(20, 21, 13)});
    EXPECT_TRUE(state.snapshot.autoZoomsOff);
    EXPECT_EQ(idsOf(state.snapshot.zoomRegions), (std::vector{id(4), id(1), id(13)}));
    EXPECT_EQ(state.statusMessage, "Generated 1 automatic zoom.");
    Zooms::replaceAutoZooms(state, {});
    EXPECT_EQ(idsOf(state.snapshot.zoomRegions), (std::vector{id(4), id(1)}));
    EXPECT_EQ(state.statusMessage, "No clicks found. Add a manual zoom with Z.");
}

TEST(TimelineZoomRegions, ZoomsOfOneSource) {
    TimelineEditSnapshot edits;
    edits.zoomRegions = {numberedZoom(0, 1, 1), numberedZoom(1, 2, 2, TimelineZoomMode::manual, "B"),
                         numberedZoom(2, 3, 3)};
    edits.annotationRegions = {TimelineAnnotationRegion{id(4), {0, 1}, "hello", 0.5, 0.5, 20}};
    edits.cameraClips = {TimelineCameraClip{id(5), {0, 5}, {}}};
    edits.audioClips = {audioClip(0, 0, 1, 6)};

    auto recording = Zooms::zooms(edits, std::nullopt);
    EXPECT_EQ(idsOf(recording.zoomRegions), (std::vector{id(1), id(3)}));
    EXPECT_EQ(recording.annotationRegions, edits.annotationRegions);
    EXPECT_EQ(recording.cameraClips, edits.cameraClips);
    EXPECT_EQ(recording.audioClips, edits.audioClips);

    auto added = Zooms::zooms(edits, "B");
    EXPECT_EQ(idsOf(added.zoomRegions), std::vector{id(2)});
    EXPECT_TRUE(added.annotationRegions.empty());
    EXPECT_TRUE(added.cameraClips.empty());
    EXPECT_EQ(added.audioClips, edits.audioClips);
    EXPECT_TRUE(Zooms::zooms(edits, "C").zoomRegions.empty());
}

} // namespace
