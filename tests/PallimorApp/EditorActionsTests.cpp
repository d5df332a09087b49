// The editor's actions over the shared fixture project: clip, selection, speed and sound actions, the transcript's
// Delete, imports cancelled by a closing window, and one export at a time. Keys and sharing are in the Env suites.

#include "tests/PallimorApp/EditorViewModelSupport.h"

#include "PallimorCloud/Service/PallimorConfig.h"
#include "PallimorShare/ShareController.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Editor/Captions/EditorTranscriptActions.h"
#include "app/Editor/Export/EditorExportPanel.h"
#include "app/Editor/Media/EditorMediaActions.h"
#include "app/Editor/Model/EditorShareSetup.h"
#include "app/Editor/Sound/EditorSoundActions.h"
#include "app/Editor/Timeline/EditorClipActions.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/BlockOn.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <filesystem>

using App::EditorClipActions;
using App::EditorViewModel;
using EditorViewModelTest::OpenedFixture;
using Item = Editor::TimelineSelectedItem;

namespace {

// Splits the fixture's one clip at each time (seconds of output).
void splitAt(EditorViewModel& model, std::initializer_list<double> times) {
    for (double time : times) {
        EditorClipActions::selectClipAtOutputTime(model, time);
        EditorClipActions::splitAtPlayhead(model);
    }
    model.coordinatorOutsideWindow()->zooms().clearZoomSelection();
}

QUuid anyZoom(EditorViewModel& model) {
    auto pills = model.coordinator()->zooms().zoomPills();
    if (!pills.empty()) return pills.front().id;
    return model.coordinatorOutsideWindow()->zooms().addManualZoom(0.5).value();
}

std::vector<std::filesystem::path> addedSourceFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".source-") != std::string::npos) found.push_back(entry.path());
    return found;
}

} // namespace

// Every clip selected with a zoom besides: the delete takes the zoom and leaves the clips, so the timeline never
// ends up without video, and the playhead stays where it was.
TEST(EditorClipActions, ASelectionOfEveryClipAndAZoomDeletesOnlyTheZoom) {
    OpenedFixture model;
    splitAt(*model, {3});
    auto& coordinator = *model->coordinatorOutsideWindow();
    auto clips = coordinator.clips().clips();
    ASSERT_EQ(clips.size(), 2u);
    EditorClipActions::selectClip(*model, 0);
    EditorClipActions::toggleSelection(*model, Item::clip(clips[1].clipID));
    EXPECT_FALSE(EditorClipActions::canDeleteSelected(*model));
    EXPECT_EQ(EditorClipActions::deleteSelectedHint(*model), "The only clip can't be deleted");

    const QUuid zoom = anyZoom(*model);
    const int zoomsBefore = coordinator.zooms().zoomRegionCount();
    EditorClipActions::toggleSelection(*model, Item::zoom(zoom));
    EXPECT_TRUE(EditorClipActions::canDeleteSelected(*model));
    EXPECT_EQ(EditorClipActions::deleteSelectedHint(*model), "Delete the 3 selected items (Del)");
    model->playback().seek(4);
    EditorClipActions::deleteSelected(*model);
    EXPECT_EQ(coordinator.clips().clips().size(), 2u);
    EXPECT_EQ(coordinator.zooms().zoomRegionCount(), zoomsBefore - 1);
    EXPECT_NEAR(model->playback().currentTime(), 4, 0.01) << "no clip went, so the playhead stays";
}

TEST(EditorClipActions, DeletingClipsPutsThePlayheadAtTheEarliestStart) {
    OpenedFixture model;
    splitAt(*model, {2, 4});
    auto clips = model->coordinator()->clips().clips();
    ASSERT_EQ(clips.size(), 3u);
    EditorClipActions::selectClip(*model, 2);
    EditorClipActions::toggleSelection(*model, Item::clip(clips[1].clipID));
    EXPECT_EQ(EditorClipActions::deleteSelectedHint(*model), "Delete the 2 selected items (Del)");
    model->playback().seek(5.5);
    EditorClipActions::deleteSelected(*model);
    EXPECT_EQ(model->coordinator()->clips().clips().size(), 1u);
    EXPECT_NEAR(model->playback().currentTime(), 2, 0.01);

    EXPECT_EQ(EditorClipActions::deleteSelectedHint(*model), "Select a clip or a zoom to delete");
    model->playback().seek(1);
    EditorClipActions::selectZoom(*model, anyZoom(*model));
    EditorClipActions::deleteSelected(*model);
    EXPECT_NEAR(model->playback().currentTime(), 1, 0.01) << "deleting only a zoom leaves the playhead";
}

TEST(EditorClipActions, SpeedStepsTheClipUnderThePlayheadAndKeepsItsPicture) {
    OpenedFixture model;
    model->playback().seek(3);
    EXPECT_EQ(EditorClipActions::clipSpeedAtPlayhead(*model), 1.0);
    EditorClipActions::cycleClipSpeed(*model);
    EXPECT_EQ(EditorClipActions::clipSpeedAtPlayhead(*model), 1.25);
    EXPECT_NEAR(model->playback().currentTime(), 3 / 1.25, 0.02) << "the same source frame stays under the playhead";
    EditorClipActions::setClipSpeed(*model, 2);
    EXPECT_EQ(EditorClipActions::clipSpeedAtPlayhead(*model), 2.0);
    EXPECT_NEAR(model->timelineLength(), 3, 0.05);

    model->playback().seek(model->timelineLength());
    const bool couldUndo = model->coordinator()->timeline().canUndo();
    EditorClipActions::setClipSpeed(*model, std::nan(""));
    EXPECT_EQ(model->coordinator()->timeline().canUndo(), couldUndo);
}

TEST(EditorSoundActions, TheSoundTabEditsTheSelectedClipOnceAndMarksItMuted) {
    OpenedFixture model;
    splitAt(*model, {3});
    EXPECT_EQ(App::EditorSoundActions::soundTarget(*model).kind, App::EditorSoundTarget::Kind::none);
    EditorClipActions::selectClip(*model, 0);
    auto target = App::EditorSoundActions::soundTarget(*model);
    ASSERT_EQ(target.kind, App::EditorSoundTarget::Kind::video);
    EditorClipActions::toggleSelection(*model, Item::zoom(anyZoom(*model)));
    EXPECT_EQ(App::EditorSoundActions::soundTarget(*model).kind, App::EditorSoundTarget::Kind::video)
        << "a zoom does not count";

    auto& coordinator = *model->coordinatorOutsideWindow();
    coordinator.timeline().undo(); // the manual zoom, when one was added; harmless otherwise
    coordinator.timeline().redo();
    const auto sound = target.clip->sound;
    App::EditorSoundActions::setClipMicVolume(*model, sound.micVolume);
    EXPECT_EQ(EditorClipActions::selectedClip(*model)->sound, sound) << "the same value records nothing";
    App::EditorSoundActions::setClipMicMuted(*model, true);
    App::EditorSoundActions::setClipSystemVolume(*model, 0);
    auto clip = EditorClipActions::selectedClip(*model).value();
    EXPECT_TRUE(clip.sound.micMuted);
    EXPECT_EQ(EditorClipActions::muteState(*model, clip).kind, App::EditorClipMute::Kind::all);

    App::EditorSoundActions::applySoundToAllClips(*model);
    for (const auto& each : coordinator.clips().clips())
        EXPECT_EQ(EditorClipActions::muteState(*model, each).kind, App::EditorClipMute::Kind::all);
}

// With the transcript shown and words selected there, Delete cuts the words' stretch, not the timeline's selection.
TEST(EditorTranscriptActions, DeleteCutsTheSelectedWordsWhileTheTranscriptIsShown) {
    OpenedFixture model;
    model->coordinatorOutsideWindow()->captions().previewTranscript(
        {{1.0, 1.4, "hello"}, {1.5, 1.9, "there"}, {4.0, 4.4, "friend"}});
    model->transcript().refresh();
    std::vector<Editor::TranscriptItem> items; // the words, without the pauses around them
    for (const auto& item : model->transcript().items())
        if (std::holds_alternative<Editor::TranscriptWordItem>(item.value)) items.push_back(item);
    ASSERT_EQ(items.size(), 3u);
    EditorClipActions::selectClip(*model, 0);
    model->transcript().setShowsTranscript(true);
    App::EditorTranscriptActions::clickTranscriptItem(*model, items[0], false);
    EXPECT_NEAR(model->playback().currentTime(), 1.0, 0.01) << "a click moves the playhead to the word";
    App::EditorTranscriptActions::clickTranscriptItem(*model, items[1], true);
    ASSERT_TRUE(model->transcript().selection());
    EXPECT_EQ(*model->transcript().selection(),
              (std::pair{*model->transcript().indexOf(items[0]), *model->transcript().indexOf(items[1])}));
    const double before = model->coordinator()->timeline().outputDuration();
    EditorClipActions::deleteSelected(*model);
    EXPECT_EQ(model->coordinator()->clips().clips().size(), 2u) << "the clip is cut around the words, not deleted";
    const double after = model->coordinator()->timeline().outputDuration();
    EXPECT_LT(after, before - 0.5);
    EditorClipActions::deleteSelected(*model);
    EXPECT_EQ(model->coordinator()->timeline().outputDuration(), after)
        << "while the transcript is built again, its selection cuts nothing";
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return model->transcript().isCurrent(); }));
    EXPECT_FALSE(model->transcript().selection()) << "the cut words are no longer selectable";
    EXPECT_EQ(model->transcript().clipLabel(0), "Clip 1 \u00B7 recording-e1-fixture");
}

// Closing the window while a clip is imported: the import adds nothing and leaves no copy beside the recording.
TEST(EditorMediaActions, AnImportFinishingAfterTheWindowClosedLeavesNothingBehind) {
    OpenedFixture model;
    TestSupport::TempDir elsewhere;
    std::filesystem::copy_file(model->coordinator()->timeline().recording()->screenVideo, elsewhere / "other.mp4");
    const auto folder = model->coordinator()->timeline().recording()->screenVideo.parent_path();

    App::EditorMediaActions::ClipImport import;
    import.file = elsewhere / "other.mp4";
    import.displayName = "other.mp4";
    auto importing = App::EditorMediaActions::startClipImport(*model, import);
    EXPECT_EQ(model->notices().addingClipName(), std::optional<std::string>("other.mp4"));
    model->notices().cancelImports();
    TestSupport::blockOn(std::move(importing));
    EXPECT_EQ(model->coordinator()->clips().clips().size(), 1u);
    EXPECT_TRUE(addedSourceFiles(folder).empty());
    EXPECT_FALSE(model->notices().addingClipName());
    EXPECT_TRUE(model->coordinator()->clips().addedSourceIDs().empty());

    // A window still open gets the clip.
    OpenedFixture open;
    TestSupport::blockOn(App::EditorMediaActions::startClipImport(*open, import));
    EXPECT_EQ(open->coordinator()->clips().clips().size(), 2u);
    EXPECT_FALSE(open->notices().addClipError()) << *open->notices().addClipError();
    EXPECT_FALSE(open->notices().addingClipName());
}

// A second start while an export renders does nothing: the first export runs to its end into its own file.
// A clip dropped on the video row goes between the clips whose middles lie either side of the drop.
TEST(EditorMediaActions, ADroppedClipGoesBetweenTheClipsEitherSideOfTheDrop) {
    std::vector<Editor::EditorClip> clips(3);
    clips[0].start = 0, clips[0].end = 2;
    clips[1].start = 2, clips[1].end = 5;
    clips[2].start = 5, clips[2].end = 6;
    struct Case {
        double time;
        std::int64_t index;
    };
    for (Case c : {Case{0, 0}, Case{0.9, 0}, Case{1.1, 1}, Case{3.5, 1}, Case{3.6, 2}, Case{5.6, 3}, Case{60, 3}})
        EXPECT_EQ(App::EditorMediaActions::dropInsertionIndex(clips, c.time), c.index) << "at " << c.time;
    EXPECT_EQ(App::EditorMediaActions::dropInsertionIndex({}, 4), 0);
}

// Every change of the coordinator, also one no action of the window made, reaches the share state once it is made:
// an edit the uploaded video does not show makes the link stale, and undoing it makes the link safe again.
TEST(EditorShareRelay, ChangesOfTheCoordinatorReachTheShareStateAfterTheyAreMade) {
    using Kind = PallimorShare::ShareState::Kind;
    TestSupport::TempDir home;
    CloudTests::ScopedEnvironment env;
    env.set("XDG_DATA_HOME", (home / "data").string());
    OpenedFixture model;
    Editor::EditorCoordinator& coordinator = *model->coordinatorOutsideWindow();
    const std::string projectId = Platform::newUuidString();
    const std::string uploaded =
        App::EditorShareSetup::shareFingerprint(coordinator.editFingerprint(), Editor::EditorExportQuality::p1080);
    Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
    store.create({"/videos/take.mp4", std::nullopt, std::nullopt, std::nullopt, std::nullopt}, projectId, "Demo",
                 "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z", std::nullopt);
    store.updateShare({"abc", "https://s/abc", Editor::ProjectShareStatus::ready, uploaded, std::nullopt, "v1", 9},
                      projectId);
    auto quality = [] { return Editor::EditorExportQuality::source; };
    std::unique_ptr<PallimorShare::ShareController> controller(
        TestSupport::blockOn(App::EditorShareSetup::makeController(
            projectId, &coordinator, [] { return std::string("Demo"); }, quality)));
    ASSERT_EQ(controller->state().kind, Kind::safe);
    PallimorShare::ShareController* share = controller.get();
    model->exportModel().setShareController(std::move(controller));

    coordinator.clips().splitAtOutputTime(1.0);
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return share->state().kind == Kind::stale; }, 2'000));
    coordinator.timeline().undo();
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return share->state().kind == Kind::safe; }, 2'000));
}

TEST(EditorExportModel, OneExportAtATime) {
    OpenedFixture model;
    TestSupport::TempDir out;
    model->exportModel().setQuality(Editor::EditorExportQuality::p720);
    auto first = model->exportModel().startExport(out / "first.mp4");
    EXPECT_EQ(model->exportModel().phase().kind, App::EditorExportPhase::Kind::rendering);
    EXPECT_TRUE(model->exportModel().isExporting());
    auto second = model->exportModel().startExport(out / "second.mp4");
    EXPECT_EQ(model->exportModel().destination(), out / "first.mp4");
    TestSupport::blockOn(std::move(second));
    TestSupport::blockOn(std::move(first));

    EXPECT_EQ(model->exportModel().phase(),
              (App::EditorExportPhase{
                  App::EditorExportPhase::Kind::done, 1, out / "first.mp4", Editor::EditorExportQuality::p720, {}}));
    EXPECT_FALSE(model->exportModel().isExporting());
    EXPECT_FALSE(std::filesystem::exists(out / "second.mp4"));
    auto probed = TestSupport::probe(out / "first.mp4");
    ASSERT_TRUE(probed.opened) << probed.errors;
    EXPECT_NEAR(std::stod(probed.format.value("duration", "0")), 6, 0.2);
}

TEST(EditorExportModel, ACancelledExportReturnsToIdle) {
    OpenedFixture model;
    TestSupport::TempDir out;
    auto exporting = model->exportModel().startExport(out / "cancelled.mp4");
    model->exportModel().cancelExport();
    if (model->exportModel().isExporting()) {
        EXPECT_TRUE(model->exportModel().phase().cancelling) << "shown as cancelling until the run has ended";
        EXPECT_EQ(App::EditorExportPanelState::make(model->exportModel()).statusLine,
                  QStringLiteral("Cancelling\u2026"));
        EXPECT_FALSE(App::EditorExportPanelState::make(model->exportModel()).canCancel);
    }
    TestSupport::blockOn(std::move(exporting));
    // A passthrough copy may finish before the cancellation is seen; either way it never reads as failed.
    EXPECT_NE(model->exportModel().phase().kind, App::EditorExportPhase::Kind::failed)
        << model->exportModel().phase().message;
    EXPECT_FALSE(model->exportModel().isExporting());
}
