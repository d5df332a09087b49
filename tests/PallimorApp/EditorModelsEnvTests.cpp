// The editor window's models each announce their own changes: the playhead moving while the preview plays reaches
// the transport bar, the canvas and the timeline that draw it, and neither the rest of the editor's state nor the
// inspector hears of it, nor does zooming the timeline; an edit still reaches every panel that shows it, and no
// panel that does not.

#include "tests/PallimorApp/EditorViewModelSupport.h"

#include "app/Editor/Canvas/EditorCanvas.h"
#include "app/Editor/Inspector/EditorInspector.h"
#include "app/Editor/Inspector/EditorInspectorBindings.h"
#include "app/Editor/Model/EditorSoundModel.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Timeline/EditorTimelineBindings.h"
#include "app/Editor/Timeline/EditorTimelineView.h"
#include "app/Editor/Window/EditorToolRail.h"
#include "app/Editor/Window/EditorView.h"
#include "app/Editor/Window/EditorViewBindings.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using App::EditorViewModel;
using EditorViewModelTest::modelDeadlineMs;
using EditorViewModelTest::OpenedFixture;
using TestSupport::pumpUntil;

namespace {

// How often each model announced a change while it was watched.
struct Announcements {
    int editor = 0;
    int playback = 0;
    int timelineView = 0;
    int sound = 0;

    explicit Announcements(EditorViewModel& model) {
        QObject::connect(&model, &EditorViewModel::changed, &model, [this] { ++editor; });
        QObject::connect(&model.playback(), &App::EditorPlaybackModel::changed, &model, [this] { ++playback; });
        QObject::connect(&model.timelineView(), &App::EditorTimelineViewModel::changed, &model,
                         [this] { ++timelineView; });
        QObject::connect(&model.sound(), &App::EditorSoundModel::changed, &model, [this] { ++sound; });
    }
};

// The inspector's widgets as they are now; a rebuild replaces them.
std::vector<QPointer<QObject>> widgetsOf(const QWidget& panel) {
    std::vector<QPointer<QObject>> widgets;
    for (QObject* child : panel.findChildren<QObject*>()) widgets.emplace_back(child);
    return widgets;
}

bool allAlive(const std::vector<QPointer<QObject>>& widgets) {
    return std::all_of(widgets.begin(), widgets.end(), [](const auto& widget) { return !widget.isNull(); });
}

struct OpenedView {
    OpenedFixture model;
    App::EditorView view{*model, App::ColorScheme::light, App::EditorViewOptions{QImage(), false, std::nullopt}};
    App::EditorInspector* inspector = view.findChild<App::EditorInspector*>();
    App::EditorTimelineView* timeline = view.findChild<App::EditorTimelineView*>();

    // Plays until the playhead passed `time`, then pauses and lets the views catch up.
    bool playPast(double time) {
        model->playback().togglePlay();
        bool passed = pumpUntil([&] { return model->playback().currentTime() > time; }, modelDeadlineMs);
        model->playback().togglePlay();
        QCoreApplication::processEvents();
        return passed;
    }
};

} // namespace

TEST(EditorModelsEnv, APlayingPlayheadReachesOnlyThePanelsThatDrawIt) {
    OpenedView opened;
    ASSERT_TRUE(opened.inspector && opened.timeline);
    // The window opens before its sound is read; the rows filling in are the sound's news, not the playhead's.
    const App::EditorSoundModel& sound = opened.model->sound();
    ASSERT_TRUE(pumpUntil([&] { return sound.levels().contains("primary") && sound.loadingWaveforms().empty(); },
                          modelDeadlineMs));
    QCoreApplication::processEvents();
    const auto inspectorWidgets = widgetsOf(*opened.inspector);
    Announcements heard(*opened.model);

    ASSERT_TRUE(opened.playPast(0.6));
    EXPECT_GT(heard.playback, 3) << "the playhead moved in ticks";
    EXPECT_EQ(heard.editor, 0) << "a tick is not a change of the edit";
    EXPECT_EQ(heard.timelineView, 0) << "the whole timeline is in view: nothing scrolls";
    EXPECT_EQ(heard.sound, 0);
    EXPECT_TRUE(allAlive(inspectorWidgets)) << "the inspector was rebuilt by the playhead";
    EXPECT_DOUBLE_EQ(opened.timeline->state().currentTime, opened.model->playback().currentTime());
    EXPECT_FALSE(opened.timeline->state().clips.empty());

    // Zooming the timeline is the timeline's own business too.
    opened.model->timelineView().setZoom(3, std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.timelineView, 1);
    EXPECT_EQ(heard.editor, 0);
    EXPECT_EQ(opened.timeline->state().zoom, 3);
    EXPECT_TRUE(allAlive(inspectorWidgets));
}

TEST(EditorModelsEnv, AnEditStillReachesEveryPanelThatShowsIt) {
    OpenedView opened;
    ASSERT_TRUE(opened.inspector && opened.timeline);
    ASSERT_TRUE(opened.playPast(0.4));
    const bool cursorShown = opened.inspector->state().cursor.visible;
    const std::size_t clips = opened.timeline->state().clips.size();
    Announcements heard(*opened.model);

    App::EditorInspectorBindings::actions(*opened.model).setCursorVisible(!cursorShown);
    App::EditorTimelineBindings::actions(*opened.model).selectClip(0);
    App::EditorViewBindings::toolRail(*opened.model).split();
    ASSERT_TRUE(pumpUntil([&] { return opened.inspector->state().cursor.visible != cursorShown; }, modelDeadlineMs))
        << "the inspector shows the cursor's edit";
    ASSERT_TRUE(pumpUntil([&] { return opened.timeline->state().clips.size() == clips + 1; }, modelDeadlineMs))
        << "the timeline shows the clip split at the playhead";
    EXPECT_GT(heard.editor, 0);
}

// A change reaches only the regions that draw it: selecting a clip redraws the timeline and the inspector, and the
// canvas, which draws none of the edit, keeps the state it had (its state is not made again).
TEST(EditorModelsEnv, AnEditLeavesTheRegionsThatDoNotDrawItAlone) {
    OpenedView opened;
    auto* canvas = opened.view.findChild<App::EditorCanvas*>();
    ASSERT_TRUE(canvas && opened.timeline);
    QCoreApplication::processEvents();
    ASSERT_FALSE(opened.model->playback().isPlaying());
    App::EditorCanvasState marked = canvas->state();
    marked.isPlaying = true; // a state the model would never compute now: it shows whether it was made again
    canvas->setState(marked);

    App::EditorTimelineBindings::actions(*opened.model).selectClip(0);
    ASSERT_TRUE(pumpUntil([&] { return opened.timeline->state().clips.at(0).selected; }, modelDeadlineMs))
        << "the timeline shows the selection";
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas->state(), marked) << "the selection made the canvas's state again";
}
