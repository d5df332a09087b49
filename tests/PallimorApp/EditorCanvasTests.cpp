#include "app/Editor/Canvas/EditorCanvas.h"
#include "app/Editor/Common/EditorButton.h"
#include "app/Editor/Model/EditorViewModel.h"

#include <gtest/gtest.h>

using App::EditorCanvas;
using App::EditorCanvasState;
using App::EditorViewModel;

namespace {

TEST(EditorCanvas, TheStageIsTheLargest16By9BoxInsideTheMargins) {
    struct Case {
        QSizeF canvas;
        QRectF stage;
    };
    const Case cases[] = {
        {{1000, 700}, {48, 95.75, 904, 508.5}},                          // the width decides
        {{1000, 400}, {500 - 304 * 16.0 / 18, 48, 304 * 16.0 / 9, 304}}, // the height decides
        {{600, 900}, {48, 308.25, 504, 283.5}},
        {{500, 90}, {48, 45, 404, 0}}, // too low for the margins: no 16:9 rule, never negative
        {{80, 80}, {40, 40, 0, 0}},
    };
    for (const auto& c : cases) {
        QRectF stage = EditorCanvas::stageRect(c.canvas);
        EXPECT_NEAR(stage.x(), c.stage.x(), 1e-9) << c.canvas.width() << "x" << c.canvas.height();
        EXPECT_NEAR(stage.y(), c.stage.y(), 1e-9);
        EXPECT_NEAR(stage.width(), c.stage.width(), 1e-9);
        EXPECT_NEAR(stage.height(), c.stage.height(), 1e-9);
    }
}

TEST(EditorCanvas, AFailedProjectShowsItsRecordOrTheFallback) {
    auto failed = EditorViewModel::failed({"Missing file", "It moved.", "/nowhere/take.mp4"}, std::nullopt);
    auto state = EditorCanvasState::make(failed->phase(), failed->playback(), failed->failure());
    EXPECT_EQ(state.phase, EditorViewModel::LoadPhase::failed);
    EXPECT_EQ(state.failure.title, "Missing file");
    EXPECT_EQ(state.failure.detail, "It moved.");
    EXPECT_EQ(state.failure.path, "/nowhere/take.mp4");
    EXPECT_EQ(state.failedPath, std::filesystem::path("/nowhere/take.mp4"));

    auto fallback = App::FailedToLoadEdge::texts(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(fallback.title, "This recording couldn't be opened");
    EXPECT_TRUE(fallback.detail.isEmpty());
    EXPECT_FALSE(fallback.path);
}

TEST(EditorCanvas, ThePlayButtonSaysWhatAClickWillDo) {
    int toggles = 0;
    for (bool playing : {false, true}) {
        EditorCanvasState state;
        state.isPlaying = playing;
        App::EditorCanvasActions actions;
        actions.togglePlay = [&] { ++toggles; };
        EditorCanvas canvas(state, actions, nullptr, QImage(), false, App::PMPalette::light(),
                            App::EditorPalette::light());
        canvas.resize(800, 500);
        auto* play = canvas.findChild<App::EditorButton*>("Play");
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->hint(), playing ? "Pause (Space)" : "Play (Space)");
        EXPECT_EQ(play->look().symbol, playing ? "pause.fill" : "play.fill");
        play->click();
    }
    EXPECT_EQ(toggles, 2);
    EditorCanvasState analysing;
    analysing.phase = EditorViewModel::LoadPhase::analyzing;
    EditorCanvas canvas(analysing, {}, nullptr, QImage(), false, App::PMPalette::light(), App::EditorPalette::light());
    EXPECT_TRUE(canvas.findChild<App::EditorButton*>("Play")->isHidden());
    EXPECT_NE(canvas.findChild<App::AnalyzingOverlay*>(), nullptr);
}

} // namespace
