#include "app/Editor/Common/EditorLabels.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Common/HoverHint.h"
#include "app/Editor/Export/EditorExportPanel.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Window/EditorHeaderBar.h"
#include "app/Editor/Window/EditorToolRail.h"

#include "tests/PallimorApp/EditorViewFixtures.h"
#include "tests/PallimorApp/EditorViewModelSupport.h"

#include <QTest>
#include <gtest/gtest.h>

#include <limits>

using App::EditorExportPanelState;
using App::EditorExportPhase;
using App::EditorHeaderState;
using App::EditorToolRailState;
using App::EditorViewModel;
using App::ShareStatusPill;
using Editor::EditorExportQuality;
using PallimorShare::ShareState;

namespace {

std::unique_ptr<EditorViewModel> modelWithoutCoordinator(Editor::EditorLoadPhase phase) {
    return std::make_unique<EditorViewModel>("Demo take", std::nullopt, App::MicAudioStatus::audible, nullptr, nullptr,
                                             phase, 0, false, std::nullopt, std::nullopt);
}

TEST(EditorHeaderState, OnlyALiveBehindOrUnsentLinkChangesTheSavedLabel) {
    using Tone = ShareStatusPill::Tone;
    struct Case {
        ShareState state;
        ShareStatusPill pill;
    };
    const ShareStatusPill saved{"checkmark", "Saved", Tone::text2};
    const Case cases[] = {
        {ShareState::safe("https://x/a"), {"largecircle.fill.circle", "Link live", Tone::sage}},
        {ShareState::stale("https://x/a"), {"exclamationmark.circle", "Shared version is behind", Tone::accent}},
        {ShareState::failedAfterMint("https://x/a", PallimorShare::ShareFailPhase::upload, "boom"),
         {"exclamationmark.circle", "Edits not uploaded", Tone::accent}},
        {ShareState::ready(), saved},
        {ShareState::rendering(0.4, false), saved},
        {ShareState::uploading(0.4), saved},
        {ShareState::failedMint("offline"), saved},
        {ShareState::exportingFile(0.1), saved},
        {ShareState::fileSaved("/tmp/a.mp4"), saved},
    };
    for (const auto& c : cases) EXPECT_EQ(ShareStatusPill::make(&c.state), c.pill) << c.pill.text.toStdString();
    EXPECT_EQ(ShareStatusPill::make(nullptr), saved);
}

TEST(EditorHeaderState, WithoutACoordinatorNothingCanBeUndoneAndTheLengthIsZero) {
    auto model = modelWithoutCoordinator(Editor::EditorLoadPhase::ready);
    auto state = EditorHeaderState::make(*model);
    EXPECT_EQ(state.title, "Demo take");
    EXPECT_EQ(state.lengthLabel, QStringLiteral("screen recording \u00B7 0:00"));
    EXPECT_FALSE(state.canUndo);
    EXPECT_FALSE(state.canRedo);
    EXPECT_FALSE(state.canShare);
    EXPECT_EQ(state.status.text, "Saved");
    EXPECT_FALSE(state.autosaveFailureHint);
}

TEST(EditorHeaderState, FollowsTheEditsAndTheAutosave) {
    EditorViewModelTest::OpenedFixture model;
    auto before = EditorHeaderState::make(*model);
    EXPECT_FALSE(before.canUndo);
    EXPECT_EQ(before.lengthLabel, QStringLiteral("screen recording \u00B7 ") +
                                      App::editorTimeLabel(model->coordinator()->timeline().outputDuration()));
    model->coordinatorOutsideWindow()->timeline().deleteOutputSpan(0.5, 1.0);
    model->afterEdit();
    auto after = EditorHeaderState::make(*model);
    EXPECT_TRUE(after.canUndo);
    EXPECT_FALSE(after.canRedo);
    model->coordinatorOutsideWindow()->timeline().undo();
    EXPECT_TRUE(EditorHeaderState::make(*model).canRedo);

    TestSupport::TempDir store;
    Editor::EditorAutosave autosave(Editor::ProjectStore(store.path()), "P", model->coordinatorOutsideWindow(),
                                    std::chrono::milliseconds(800));
    model->attachAutosave(&autosave);
    emit autosave.statusChanged(Editor::EditorAutosave::Status::failed("disk full"));
    EXPECT_EQ(EditorHeaderState::make(*model).autosaveFailureHint,
              QStringLiteral("Your edits couldn't be autosaved: disk full"));
    // The bar shows only "Couldn't save edits"; the reason is its hover hint.
    App::EditorHeaderBar bar(EditorHeaderState::make(*model), App::EditorHeaderActions{}, App::PMPalette::light());
    auto* warning = bar.findChild<QWidget*>("autosaveFailure");
    ASSERT_TRUE(warning);
    auto* hint = warning->findChild<App::HoverHint*>();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), QStringLiteral("Your edits couldn't be autosaved: disk full"));
    // Never "Saved" beside it: the edits are not.
    auto* status = bar.findChild<QWidget*>("editorStatus");
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isHidden());
    emit autosave.statusChanged(Editor::EditorAutosave::Status::saved());
    bar.setState(EditorHeaderState::make(*model));
    EXPECT_FALSE(status->isHidden()) << "saved again";
}

TEST(EditorHeaderBar, ALongTitleEndsWithAnEllipsisAndKeepsItsWholeInItsHintAndName) {
    const QString whole = QStringLiteral("Quarterly planning review with the design and research teams, recorded twice "
                                         "because the first take lost its sound halfway through the demo");
    const struct {
        const char* name;
        QString title;
        bool cut;
    } cases[] = {{"short", QStringLiteral("Demo take"), false}, {"long", whole, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = modelWithoutCoordinator(Editor::EditorLoadPhase::ready);
        auto state = EditorHeaderState::make(*model);
        state.title = c.title;
        App::EditorHeaderBar bar(state, App::EditorHeaderActions{}, App::PMPalette::light());
        bar.resize(900, App::EditorHeaderBar::height);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        auto* title = bar.findChild<App::EndElidedLabel*>("editorTitle");
        ASSERT_TRUE(title);
        // The buttons keep their room: the title gives way, not them.
        auto* share = bar.findChild<QWidget*>("Share");
        ASSERT_TRUE(share);
        EXPECT_LE(share->geometry().right(), bar.width());
        const QString shown = title->shownText(title->width());
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.cut) << shown.toStdString();
        EXPECT_EQ(shown == c.title, !c.cut);
        EXPECT_EQ(title->accessibleName(), c.title);
        auto* hint = title->findChild<App::HoverHint*>();
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->text(), c.title);
    }
}

TEST(EditorToolRailState, ButtonsFollowThePhaseThePanelAndTheSplitRule) {
    auto analysing = modelWithoutCoordinator(Editor::EditorLoadPhase::analyzing);
    auto state = EditorToolRailState::make(*analysing);
    EXPECT_FALSE(state.transcriptEnabled);
    EXPECT_FALSE(state.splitEnabled);
    EXPECT_FALSE(state.zoomEnabled);
    EXPECT_EQ(state.transcriptHint, "Edit by transcript");
    EXPECT_EQ(state.splitHint, "Select a clip under the playhead to split it");
    EXPECT_EQ(state.zoomHint, "Add a zoom at the playhead (Z)");

    EditorViewModelTest::OpenedFixture model;
    auto ready = EditorToolRailState::make(*model);
    EXPECT_TRUE(ready.transcriptEnabled);
    EXPECT_TRUE(ready.zoomEnabled);
    EXPECT_EQ(ready.splitEnabled, model->coordinator()->clips().canSplitSelected(model->playback().currentTime()));
    EXPECT_EQ(ready.splitHint, ready.splitEnabled ? "Split the selected clips at the playhead (T or Ctrl+B)"
                                                  : "Select a clip under the playhead to split it");
}

TEST(EditorExportPanelState, EachPhaseShowsItsOwnTexts) {
    const std::string name = "Demo take";
    auto idle = EditorExportPanelState::make({}, EditorExportQuality::p720, std::nullopt, name);
    EXPECT_EQ(idle.content, EditorExportPhase::Kind::idle);
    EXPECT_EQ(idle.quality, EditorExportQuality::p720);
    EXPECT_EQ(idle.proposedFileName, "Demo take.mp4");
    EXPECT_TRUE(idle.canClose);

    auto rendering = EditorViewFixtures::exportPhase(EditorExportPhase::Kind::rendering, 0.427);
    auto running = EditorExportPanelState::make(rendering, EditorExportQuality::p1080,
                                                std::filesystem::path("/a/b/out.mp4"), name);
    EXPECT_EQ(running.statusLine, QStringLiteral("Exporting 1080p\u2026 42%"));
    EXPECT_EQ(running.fileName, "out.mp4");
    EXPECT_FALSE(running.canClose);
    EXPECT_FALSE(EditorExportPanelState::make(rendering, EditorExportQuality::source, std::nullopt, name).fileName);

    // The done line names the quality the export ran at, not the one chosen since.
    auto done =
        EditorViewFixtures::exportPhase(EditorExportPhase::Kind::done, 0, "/a/b/out.mp4", EditorExportQuality::p720);
    auto finished = EditorExportPanelState::make(done, EditorExportQuality::source, std::nullopt, name);
    EXPECT_EQ(finished.savedLine, "Saved 720p");
    EXPECT_EQ(finished.file, std::filesystem::path("/a/b/out.mp4"));

    auto failed = EditorViewFixtures::exportPhase(EditorExportPhase::Kind::failed, 0, {}, EditorExportQuality::source,
                                                  "encoder(\"no space\")");
    EXPECT_EQ(EditorExportPanelState::make(failed, EditorExportQuality::source, std::nullopt, name).message,
              "encoder(\"no space\")");
}

TEST(EditorExportPanelState, PercentTruncatesAndStaysWithinItsEnds) {
    struct Case {
        double progress;
        int percent;
    };
    const Case cases[] = {{0, 0},
                          {0.999, 99},
                          {1, 100},
                          {0.427, 42},
                          {1.5, 100},
                          {-0.3, 0},
                          {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases) EXPECT_EQ(EditorExportPanelState::percent(c.progress), c.percent) << c.progress;
}

} // namespace
