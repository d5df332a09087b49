// The editor regions' callbacks wired to a view model over the shared fixture project: each gesture ends in the
// model's state as exactly one undo step (or none, for what is no edit), and a callback that arrives after its
// model has gone does nothing.

#include "tests/PallimorApp/EditorViewModelSupport.h"

#include "app/Editor/Export/EditorExportBindings.h"
#include "app/Editor/Export/EditorExportPanel.h"
#include "app/Editor/Inspector/EditorInspectorBindings.h"
#include "app/Editor/Media/EditorMediaActions.h"
#include "app/Editor/Media/EditorMediaBindings.h"
#include "app/Editor/Model/EditorExportModel.h"
#include "app/Editor/Model/ReadyEdit.h"
#include "app/Editor/Share/SharePanelBindings.h"
#include "app/Editor/Timeline/EditorClipActions.h"
#include "app/Editor/Timeline/EditorTimelineBindings.h"
#include "app/Editor/Window/EditorViewBindings.h"

#include "tests/support/FolderContents.h"
#include "tests/support/Gate.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/UnderstatedPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using App::EditorTimelineBindings;
using App::EditorViewBindings;
using App::EditorViewModel;
using EditorViewModelTest::OpenedFixture;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The window reads the project through its model; an edit made around the door (a delete, a selection, an import,
// with the window told by hand) does not compile, and only the door's own entrances reach what it holds.
template <typename Model>
concept readsTheProject = requires(Model& model) {
    model.coordinator()->clips().canDeleteSelection();
};
template <typename Model>
concept editsAroundTheDoor = requires(Model& model) {
    model.coordinator()->clips().deleteSelection();
    model.announce();
};
template <typename Model>
concept selectsAroundTheDoor = requires(Model& model) {
    model.coordinator()->zooms().clearZoomSelection();
};
template <typename Model>
concept importsAroundTheDoor = requires(Model& model) {
    model.coordinator()->audio().fitMusicToVideo(QUuid());
};
template <typename Door, typename Model>
concept opensTheDoor = requires(Model& model) {
    Door::held(model);
};
static_assert(readsTheProject<EditorViewModel>);
static_assert(!editsAroundTheDoor<EditorViewModel>);
static_assert(!selectsAroundTheDoor<EditorViewModel>);
static_assert(!importsAroundTheDoor<EditorViewModel>);
static_assert(!opensTheDoor<App::ModelCallbacks::EditDoor, EditorViewModel>);

int64_t historyRevision(EditorViewModel& model) { return model.coordinator()->timeline().driver().historyRevision(); }

// The save panel as it was before a test replaced it, put back when the test ends.
struct KeptPanel {
    decltype(App::EditorExportBindings::chooseDestination) kept = App::EditorExportBindings::chooseDestination;
    ~KeptPanel() { App::EditorExportBindings::chooseDestination = kept; }
};

// A save panel that the person cancels once the gate opens; counts the panels answered.
QCoro::Task<std::optional<std::filesystem::path>> cancelledPanel(TestSupport::Gate* answer, int* answered) {
    co_await answer->pass();
    ++*answered;
    co_return std::nullopt;
}

void splitClipAt(EditorViewModel& model, double time) {
    App::EditorClipActions::selectClipAtOutputTime(model, time);
    App::EditorClipActions::splitAtPlayhead(model);
}

// The timeline's actions as the window binds them, its ways to add media included.
App::EditorTimelineActions timelineActions(EditorViewModel& model) {
    App::EditorTimelineActions actions = EditorTimelineBindings::actions(model);
    App::EditorMediaBindings::bindAdditions(actions, model, nullptr);
    return actions;
}

QUuid firstZoom(EditorViewModel& model) {
    auto pills = model.coordinator()->zooms().zoomPills();
    if (!pills.empty()) return pills.front().id;
    return model.coordinatorOutsideWindow()->zooms().addManualZoom(0.5).value();
}

std::optional<Editor::EditorZoomPill> zoomPill(EditorViewModel& model, const QUuid& id) {
    for (const auto& pill : model.coordinator()->zooms().zoomPills())
        if (pill.id == id) return pill;
    return std::nullopt;
}

struct TimelineEdit {
    const char* name;
    std::function<void(EditorViewModel&)> prepare;
    std::function<void(EditorViewModel&, const App::EditorTimelineActions&)> gesture;
    std::function<void(EditorViewModel&)> expect;
};

} // namespace

// Each gesture of the timeline, as the timeline calls it on release: the edit is in the model, the history has one
// step more, and one undo gives back exactly the project from before.
TEST(EditorViewBindings, EachTimelineEditIsOneUndoStep) {
    const std::vector<TimelineEdit> edits = {
        {"trim the trailing edge",
         {},
         [](EditorViewModel&, const auto& actions) { actions.trimClip(0, false, 4.0); },
         [](EditorViewModel& model) {
             auto clips = model.coordinator()->clips().clips();
             ASSERT_EQ(clips.size(), 1u);
             EXPECT_NEAR(clips[0].end, 4.0, 0.05);
         }},
        {"move the first clip last", [](EditorViewModel& model) { splitClipAt(model, 2.0); },
         [](EditorViewModel&, const auto& actions) { actions.moveClip(0, 1); },
         [](EditorViewModel& model) {
             auto clips = model.coordinator()->clips().clips();
             ASSERT_EQ(clips.size(), 2u);
             EXPECT_NEAR(clips[0].sourceStart, 2.0, 0.05) << "the later part now plays first";
         }},
        {"drag a zoom region",
         [](EditorViewModel& model) { model.coordinatorOutsideWindow()->zooms().clearZoomSelection(); },
         [](EditorViewModel& model, const auto& actions) { actions.setZoomSpan(firstZoom(model), 3.0, 4.5); },
         [](EditorViewModel& model) {
             auto pill = zoomPill(model, firstZoom(model));
             ASSERT_TRUE(pill);
             EXPECT_NEAR(pill->start, 3.0, 0.05);
             EXPECT_NEAR(pill->end, 4.5, 0.05);
         }},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        OpenedFixture model;
        firstZoom(*model);
        if (edit.prepare) edit.prepare(*model);
        const auto before = model->coordinator()->exportEditorState();
        const auto revision = historyRevision(*model);
        edit.gesture(*model, timelineActions(*model));
        edit.expect(*model);
        EXPECT_EQ(historyRevision(*model), revision + 1);
        EditorViewBindings::header(*model).undo();
        EXPECT_EQ(model->coordinator()->exportEditorState(), before);
    }
}

// Scrolling is view state: it moves the view, kept in range, and leaves the history alone.
TEST(EditorViewBindings, ScrollingMovesTheViewWithoutAnUndoStep) {
    OpenedFixture model;
    model->timelineView().setZoom(4, 0.0);
    const double lastStart = model->timelineView().lastDuration() - model->timelineView().lastDuration() / 4;
    const auto revision = historyRevision(*model);
    auto actions = timelineActions(*model);
    const std::vector<std::pair<double, double>> scrolls = {
        {5.0, 5.0}, {notANumber, 5.0}, {1.0e12, lastStart}, {-3.0, 0.0}};
    for (auto [to, expected] : scrolls) {
        actions.scrollTo(to);
        EXPECT_NEAR(model->timelineView().start(), expected, 1e-6) << to;
    }
    EXPECT_EQ(historyRevision(*model), revision);
}

// A number that is not finite never reaches an edit: nothing changes and no step is recorded.
TEST(EditorViewBindings, NonFiniteNumbersChangeNothing) {
    OpenedFixture model;
    const QUuid zoom = firstZoom(*model);
    const auto before = model->coordinator()->exportEditorState();
    const auto revision = historyRevision(*model);
    auto timeline = timelineActions(*model);
    timeline.trimClip(0, false, notANumber);
    timeline.setZoomSpan(zoom, notANumber, 2.0);
    timeline.seek(notANumber);
    auto inspector = App::EditorInspectorBindings::actions(*model);
    App::EditorClipActions::selectZoom(*model, zoom);
    inspector.setZoomAmount(std::numeric_limits<double>::infinity());
    inspector.setCursorSize(notANumber);
    inspector.applyCrop({notANumber, 0, 1, 1});
    EXPECT_EQ(historyRevision(*model), revision);
    EXPECT_EQ(model->coordinator()->exportEditorState(), before);
    EXPECT_TRUE(std::isfinite(model->playback().currentTime()));
}

// Every edit is bound through readyEdit, which refuses a number that is not finite, or a rectangle holding one,
// before the edit runs; any other argument passes as it is.
TEST(EditorViewBindings, AReadyEditRefusesNumbersThatAreNotFinite) {
    OpenedFixture model;
    constexpr double infinity = std::numeric_limits<double>::infinity();
    int reached = 0;
    auto edit = App::ModelCallbacks::readyEdit(
        *model, [&reached](Editor::EditorCoordinator&, int, double, const Editor::Rect&, float) {
            ++reached;
            return false;
        });
    struct Case {
        double number;
        Editor::Rect rect;
        float small;
        bool reaches;
    };
    const Case cases[] = {
        {1.5, {0, 0, 1, 1}, 1, true},                                        // finite throughout
        {-1.0e300, {-2, 0, 1.0e300, 1}, -3, true},                           // far out, yet finite
        {notANumber, {0, 0, 1, 1}, 1, false},                                // a number
        {infinity, {0, 0, 1, 1}, 1, false},                                  //
        {-infinity, {0, 0, 1, 1}, 1, false},                                 //
        {1.5, {notANumber, 0, 1, 1}, 1, false},                              // a rectangle's corner
        {1.5, {0, 0, 1, infinity}, 1, false},                                // a rectangle's size
        {1.5, {0, 0, 1, 1}, std::numeric_limits<float>::quiet_NaN(), false}, // a float
    };
    for (const Case& each : cases) {
        const int before = reached;
        edit(7, each.number, each.rect, each.small);
        EXPECT_EQ(reached, before + (each.reaches ? 1 : 0))
            << each.number << " " << each.rect.x << " " << each.rect.height << " " << each.small;
    }
}

// An import is begun through the door like any edit: on a project that takes no edits, no button of the timeline
// asks for a file that could not be added.
TEST(EditorViewBindings, AnImportOfAProjectThatTakesNoEditsAsksForNoFile) {
    auto model = EditorViewModel::failed({"Title", "Detail", "/nowhere.mp4"}, std::nullopt);
    auto timeline = timelineActions(*model);
    int asked = 0;
    const auto chooseFile = App::EditorMediaActions::chooseFile;
    App::EditorMediaActions::chooseFile = [&asked](QWidget*, App::EditorMediaActions::OpenPanel) {
        ++asked;
        return EditorViewModelTest::answeredPanel(std::nullopt);
    };
    const std::pair<const char*, std::function<void()>> imports[] = {
        {"add a clip", timeline.addClipFromComputer},
        {"upload audio", timeline.addAudioFromComputer},
        {"add music", timeline.addMusicFromComputer},
    };
    for (const auto& [name, import] : imports) {
        import();
        EXPECT_EQ(asked, 0) << name;
    }
    App::EditorMediaActions::chooseFile = chooseFile;
}

// The panels' own switches: the tool rail's split with the header's undo and redo, save-to-file, the export panel's
// close and try-again, the share button without a share controller, the library picker and a refused drop.
TEST(EditorViewBindings, PanelsOpenAndCloseThroughTheirModel) {
    OpenedFixture model;
    auto header = EditorViewBindings::header(*model);
    auto exportPanel = App::EditorExportBindings::actions(model->exportModel(), nullptr);
    auto timeline = timelineActions(*model);

    header.undo(); // nothing to undo: no after-edit step either
    EXPECT_FALSE(model->coordinator()->timeline().canUndo());
    App::EditorClipActions::selectClipAtOutputTime(*model, 3.0);
    EditorViewBindings::toolRail(*model).split();
    EXPECT_EQ(model->coordinator()->clips().clips().size(), 2u);
    header.undo();
    EXPECT_EQ(model->coordinator()->clips().clips().size(), 1u);
    header.redo();
    EXPECT_EQ(model->coordinator()->clips().clips().size(), 2u);

    header.saveToFile();
    EXPECT_TRUE(model->exportModel().showsExportPanel());
    header.share(); // the fixture opened without a project has no share controller
    EXPECT_TRUE(model->exportModel().showsExportPanel());
    EXPECT_FALSE(model->exportModel().showsSharePanel());

    // A cancelled save panel starts nothing, and a second press of "Save…" while the panel shows opens no second
    // one; once it is answered the next press opens it again.
    auto restore = App::EditorExportBindings::chooseDestination;
    TestSupport::Gate answer(false);
    int shown = 0;
    int answered = 0;
    App::EditorExportBindings::chooseDestination = [&](QWidget*, std::filesystem::path proposed) {
        ++shown;
        EXPECT_EQ(proposed.filename(), "recording-e1-fixture.mp4");
        return cancelledPanel(&answer, &answered);
    };
    exportPanel.chooseDestinationAndExport();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return shown == 1; }));
    exportPanel.chooseDestinationAndExport();
    TestSupport::pumpFor(200);
    EXPECT_EQ(shown, 1);
    answer.open();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return answered == 1; }));
    EXPECT_EQ(model->exportModel().phase().kind, App::EditorExportPhase::Kind::idle);
    EXPECT_FALSE(model->exportModel().destination());
    exportPanel.chooseDestinationAndExport();
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return shown == 2; }));
    App::EditorExportBindings::chooseDestination = restore;

    exportPanel.close();
    EXPECT_FALSE(model->exportModel().showsExportPanel());

    timeline.openLibraryPicker();
    EXPECT_TRUE(model->notices().showsLibraryPicker());
    App::EditorMediaBindings::libraryPicker(*model).cancel();
    EXPECT_FALSE(model->notices().showsLibraryPicker());

    timeline.refuseDrop("That file isn't audio or video.");
    EXPECT_EQ(model->notices().addClipError(), "That file isn't audio or video.");
    EditorViewBindings::dismissMicBanner (*model)();
    EXPECT_TRUE(model->notices().micBannerDismissed());
}

// A region can hand over a click after its window's model has gone (a queued event): it does nothing.
TEST(EditorViewBindings, CallbacksAfterTheModelIsGoneDoNothing) {
    auto model = std::make_unique<OpenedFixture>();
    auto header = EditorViewBindings::header(**model);
    auto rail = EditorViewBindings::toolRail(**model);
    auto timeline = timelineActions(**model);
    auto exportPanel = App::EditorExportBindings::actions((*model)->exportModel(), nullptr);
    auto share = App::SharePanelBindings::actions((*model)->exportModel());
    auto transport = EditorViewBindings::transport(**model);
    auto dismiss = EditorViewBindings::dismissMicBanner(**model);
    model.reset();
    header.undo();
    header.share();
    rail.split();
    rail.addZoom();
    rail.toggleTranscript();
    timeline.trimClip(0, false, 3);
    timeline.scrollTo(2);
    timeline.openLibraryPicker();
    exportPanel.chooseDestinationAndExport();
    exportPanel.close();
    share.share();
    share.close();
    transport.togglePlay();
    dismiss();
    SUCCEED();
}

// A window that closes while its save panel is on its way or showing leaves nothing behind that blocks a later
// window's "Save…", even one whose export model the allocator places where the closed window's was.
TEST(EditorViewBindings, AClosedWindowsSavePanelBlocksNoLaterWindow) {
    const KeptPanel keptPanel;
    TestSupport::Gate answer(false);
    int shown = 0;
    int answered = 0;
    App::EditorExportBindings::chooseDestination = [&](QWidget*, std::filesystem::path) {
        ++shown;
        return cancelledPanel(&answer, &answered);
    };
    alignas(App::EditorExportModel) std::byte place[sizeof(App::EditorExportModel)];
    auto* closed = new (place) App::EditorExportModel(nullptr, "First");
    App::EditorExportBindings::actions(*closed, nullptr).chooseDestinationAndExport();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return shown == 1; }));
    closed->~EditorExportModel();
    auto* later = new (place) App::EditorExportModel(nullptr, "Second");
    App::EditorExportBindings::actions(*later, nullptr).chooseDestinationAndExport();
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return shown == 2; }));
    answer.open();
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return answered == shown; }));
    later->~EditorExportModel();
}

// Two editors of projects with one title, their save panels open at once, propose two files: the first panel's file
// is kept from the second until that panel is answered, and proposed again after.
TEST(EditorViewBindings, SavePanelsOpenAtOnceProposeTwoFiles) {
    const KeptPanel keptPanel;
    TestSupport::Gate answer(false);
    std::vector<std::filesystem::path> proposed;
    int answered = 0;
    App::EditorExportBindings::chooseDestination = [&](QWidget*, std::filesystem::path file) {
        proposed.push_back(std::move(file));
        return cancelledPanel(&answer, &answered);
    };
    App::EditorExportModel first(nullptr, "Demo");
    App::EditorExportModel second(nullptr, "Demo");
    App::EditorExportBindings::actions(first, nullptr).chooseDestinationAndExport();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return proposed.size() == 1; }));
    App::EditorExportBindings::actions(second, nullptr).chooseDestinationAndExport();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return proposed.size() == 2; }));
    EXPECT_NE(proposed[0], proposed[1]);
    answer.open();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return answered == 2; }));
    App::EditorExportBindings::actions(second, nullptr).chooseDestinationAndExport();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return proposed.size() == 3; }));
    EXPECT_EQ(proposed[2], proposed[0]);
}

// A clip whose picture grows past the limit after its first frame passes the import, its headers saying 320 × 240.
// The export that reaches the larger frame fails there, saying which clip and how large its picture is, without
// making a picture of that size, and leaves no file where it was to write.
TEST(EditorViewBindings, AnExportThatMeetsAPictureTooLargeSaysWhichClipAndHowLarge) {
    const KeptPanel keptPanel;
    const auto keptOpenPanel = App::EditorMediaActions::chooseFile;
    OpenedFixture model;
    const std::filesystem::path grows = model.folder / "Grows.mov";
    TestSupport::makeUnderstatedMovie(grows, {TestSupport::UnderstatedMovie::Codec::motionJpeg, 9000, 9000, 3, true});
    App::EditorMediaActions::chooseFile = [grows](QWidget*, App::EditorMediaActions::OpenPanel) {
        return EditorViewModelTest::answeredPanel(grows);
    };
    TestSupport::blockOn(App::EditorMediaActions::addClipFromComputer(*model, nullptr));
    App::EditorMediaActions::chooseFile = keptOpenPanel;
    ASSERT_EQ(model->coordinator()->clips().clips().size(), 2u) << model->notices().addClipError().value_or("");

    const std::filesystem::path destination = model.folder / "Exported.mp4";
    App::EditorExportBindings::chooseDestination = [destination](QWidget*, std::filesystem::path) {
        return EditorViewModelTest::answeredPanel(destination);
    };
    App::EditorExportModel& exporting = model->exportModel();
    App::EditorExportBindings::actions(exporting, nullptr).chooseDestinationAndExport();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return exporting.phase().kind == App::EditorExportPhase::Kind::failed; },
                                       EditorViewModelTest::modelDeadlineMs));
    EXPECT_EQ(
        App::EditorExportPanelState::make(exporting).message.toStdString(),
        "The added clip \u201cGrows.mov\u201d is 9000 \u00d7 9000 pixels: Pallimor takes movies of up to 35.6 million "
        "pixels, at most 16384 on a side.");
    EXPECT_FALSE(std::filesystem::exists(destination));
}

// A name typed in the save panel is taken as it is: one longer than a file name holds (the proposal of a long title
// with a word added) is refused at once, the export panel saying why, before a frame is drawn and without a file.
TEST(EditorViewBindings, ANameTooLongForAFileIsRefusedBeforeTheExportRenders) {
    const KeptPanel keptPanel;
    OpenedFixture model;
    std::string accented;
    for (int i = 0; i < 125; ++i) accented += "\u00E9";
    const std::filesystem::path typed = model.folder / (accented + " final.mp4");
    App::EditorExportBindings::chooseDestination = [typed](QWidget*, std::filesystem::path) {
        return [](std::filesystem::path chosen) -> QCoro::Task<std::optional<std::filesystem::path>> {
            co_return chosen;
        }(typed);
    };
    App::EditorExportModel& exporting = model->exportModel();
    const auto before = TestSupport::namesIn(model.folder.path());
    double furthest = 0;
    QObject::connect(&exporting, &App::EditorExportModel::changed,
                     [&] { furthest = std::max(furthest, exporting.phase().progress); });
    App::EditorExportBindings::actions(exporting, nullptr).chooseDestinationAndExport();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return exporting.phase().kind == App::EditorExportPhase::Kind::failed; }));
    EXPECT_EQ(App::EditorExportPanelState::make(exporting).message.toStdString(),
              "Video export failed. \u201c" + typed.string() +
                  "\u201d has too long a name: a file name holds at most 255 bytes, and this one has 260. Choose a "
                  "shorter name.");
    EXPECT_LE(furthest, 0.02) << "frames were drawn first";
    EXPECT_EQ(TestSupport::namesIn(model.folder.path()), before);
}
