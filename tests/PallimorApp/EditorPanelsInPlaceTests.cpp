// The editor's panels change their widgets in place while only values move (an export's or an upload's progress,
// the playhead), and make them again when their structure changes (another phase, other items). A widget that is
// made again loses a press that spans the change and the keyboard focus: the tests hold on to the widgets with
// QPointer and check they are the same objects after the updates.

#include "tests/PallimorApp/EditorViewFixtures.h"

#include "app/Editor/EditorExportPanel.h"
#include "app/Editor/EditorLabels.h"
#include "app/Editor/EditorTimelineView.h"
#include "app/Editor/SharePanel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

using App::EditorExportPanel;
using App::EditorExportPanelState;
using App::EditorExportPhase;
using Editor::EditorExportQuality;

namespace {

EditorExportPanelState rendering(double progress, bool cancelling = false) {
    EditorExportPhase phase{EditorExportPhase::Kind::rendering, progress, {}, EditorExportQuality::p1080, {}};
    phase.cancelling = cancelling;
    return EditorExportPanelState::make(phase, EditorExportQuality::p1080, std::filesystem::path("/tmp/take.mp4"),
                                        "Take");
}

QAbstractButton* button(const QWidget& root, const QString& name) { return root.findChild<QAbstractButton*>(name); }

// The progress bar (a plain widget class, which findChild cannot tell from other widgets).
App::ProgressLine* progressBar(const QWidget& root) {
    for (auto* widget : root.findChildren<QWidget*>())
        if (auto* bar = dynamic_cast<App::ProgressLine*>(widget)) return bar;
    return nullptr;
}

App::SharePanelState uploading(double progress, const char* eta) {
    App::SharePanelState::Inputs in;
    in.share = PallimorShare::ShareState::uploading(progress);
    in.sourceName = "Take";
    in.durationMs = 60'000;
    in.currentShareURL = "https://pallimor.io/s/abc";
    in.uploadEtaLabel = eta;
    return App::SharePanelState::make(in);
}

} // namespace

TEST(EditorPanelsInPlace, TheExportPanelKeepsItsWidgetsWhileTheProgressMoves) {
    EditorExportPanel panel(rendering(0.1), {}, App::PMPalette::light());
    QPointer<QAbstractButton> cancel = button(panel, "Cancel export");
    QPointer<QWidget> bar = progressBar(panel);
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(bar);
    for (double progress : {0.2, 0.3, 0.45, 0.9}) panel.setState(rendering(progress));
    ASSERT_TRUE(cancel) << "the button outlived the progress updates";
    ASSERT_TRUE(bar);
    EXPECT_EQ(progressBar(panel), bar.data());
    EXPECT_EQ(progressBar(panel)->progress(), 0.9);
    bool statusShown = false;
    for (auto* label : panel.findChildren<QLabel*>()) statusShown = statusShown || label->text().endsWith("90%");
    EXPECT_TRUE(statusShown) << "the status line follows the progress";

    panel.setState(rendering(0.9, true));
    ASSERT_TRUE(cancel) << "asking to cancel changes the button, it does not make a new one";
    EXPECT_FALSE(cancel->isEnabled());

    EditorExportPhase done{EditorExportPhase::Kind::done, 1, "/tmp/take.mp4", EditorExportQuality::p1080, {}};
    panel.setState(EditorExportPanelState::make(done, EditorExportQuality::p1080, std::nullopt, "Take"));
    EXPECT_FALSE(button(panel, "Cancel export")) << "another phase has other widgets";
    EXPECT_TRUE(button(panel, "Done"));
}

TEST(EditorPanelsInPlace, TheSharePanelKeepsItsWidgetsWhileAnUploadRuns) {
    App::SharePanel panel(uploading(0.1, "\u2248 40s left"), {}, App::PMPalette::light());
    QPointer<QAbstractButton> saveCopy = button(panel, QStringLiteral("Save a copy to file\u2026"));
    QPointer<QWidget> bar = progressBar(panel);
    ASSERT_TRUE(saveCopy);
    ASSERT_TRUE(bar);
    panel.setState(uploading(0.5, "\u2248 20s left"));
    panel.setState(uploading(0.8, "\u2248 8s left"));
    ASSERT_TRUE(saveCopy) << "the button outlived the progress updates";
    ASSERT_TRUE(bar);
    EXPECT_EQ(progressBar(panel), bar.data());
    EXPECT_EQ(progressBar(panel)->progress(), 0.8);
    bool etaShown = false;
    for (auto* label : panel.findChildren<QLabel*>()) etaShown = etaShown || label->text() == "\u2248 8s left";
    EXPECT_TRUE(etaShown) << "the detail follows the upload";

    App::SharePanelState::Inputs safe;
    safe.share = PallimorShare::ShareState::safe("https://pallimor.io/s/abc");
    panel.setState(App::SharePanelState::make(safe));
    EXPECT_FALSE(button(panel, QStringLiteral("Save a copy to file\u2026"))) << "another phase has other widgets";
}

TEST(EditorPanelsInPlace, TheTimelineKeepsItsItemsWhileThePlayheadMoves) {
    auto state = EditorViewFixtures::editedTimeline();
    App::EditorTimelineView view(state, {}, App::PMPalette::light(), App::EditorPalette::light());
    view.resize(1512, 220);
    QPointer<QWidget> firstClip = view.findChild<QWidget*>("clip-0");
    ASSERT_TRUE(firstClip);
    for (double time : {0.5, 1.0, 1.5}) {
        state.currentTime = time;
        view.setState(state);
    }
    EXPECT_TRUE(firstClip) << "the clip's stand-in outlived the playhead's moves";

    state.clips.pop_back();
    view.setState(state);
    EXPECT_FALSE(firstClip) << "other items have other stand-ins";
    EXPECT_TRUE(view.findChild<QWidget*>("clip-0"));
}
