#include "app/Editor/Window/EditorView.h"

#include "app/Common/FocusOrder.h"
#include "app/Editor/Captions/TranscriptPanel.h"
#include "app/Editor/Inspector/EditorInspectorState.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Timeline/EditorTimelineView.h"
#include "app/Editor/Timeline/TimelineResizeHandle.h"
#include "app/Editor/Window/EditorHeaderBar.h"
#include "app/Editor/Window/EditorSheets.h"
#include "app/Editor/Window/EditorSideColumn.h"
#include "app/Editor/Window/EditorToolRail.h"
#include "app/Editor/Window/EditorTransportBar.h"
#include "app/Modes/WindowRenderMode.h"

#include "EditorViewModelSupport.h"
#include "tests/support/BlockOn.h"
#include "tests/support/PumpUntil.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <variant>
#include <vector>

using App::EditorView;
using App::TimelineResizeHandle;

namespace {

// Shows the view at the still render's size; its transcript panel.
App::TranscriptPanel* showAtStillSize(EditorView& view) {
    view.resize(EditorView::stillRenderSize);
    view.show();
    QCoreApplication::processEvents();
    return dynamic_cast<App::TranscriptPanel*>(view.findChild<QWidget*>(QStringLiteral("TranscriptPanel")));
}

TEST(EditorView, TheRightColumnShowsShareThenExportThenTheInspector) {
    using Column = App::EditorSideColumn::Panel;
    struct Case {
        bool share;
        bool controller;
        bool exporting;
        Column shown;
    };
    for (const auto& c : {Case{true, true, true, Column::share}, Case{true, true, false, Column::share},
                          Case{true, false, true, Column::exportPanel}, Case{true, false, false, Column::inspector},
                          Case{false, true, true, Column::exportPanel}, Case{false, true, false, Column::inspector},
                          Case{false, false, false, Column::inspector}})
        EXPECT_EQ(App::EditorSideColumn::panelFor(c.share, c.controller, c.exporting), c.shown)
            << c.share << c.controller << c.exporting;
}

TEST(EditorView, TimelineHeightsBeforeAndDuringADrag) {
    struct Rows {
        bool voice;
        bool music;
        double height;
    };
    for (const auto& r :
         {Rows{true, true, 340}, Rows{true, false, 288}, Rows{false, true, 272}, Rows{false, false, 220}})
        EXPECT_EQ(EditorView::defaultTimelineHeight(r.voice, r.music), r.height) << r.voice << r.music;

    // One drag from 400: the edge follows the pointer and stops at the limits; coming back past a limit, it moves
    // again only from where it stands.
    struct Travel {
        double travel;
        double height;
    };
    for (const auto& t : {Travel{-1, 401}, Travel{-120, 520}, Travel{-300, 520}, Travel{-121, 520}, Travel{-119, 519},
                          Travel{250, 150}, Travel{400, 150}, Travel{249, 151}})
        EXPECT_EQ(TimelineResizeHandle::draggedHeight(400, t.travel), t.height) << t.travel;
}

// Presses the handle and moves the pointer by screen offsets, as a hand does: the band moves under it.
void dragHandle(QWidget& handle, const std::vector<double>& offsets) {
    const QPointF start = handle.mapToGlobal(QPointF(handle.width() / 2, handle.height() / 2));
    auto send = [&handle](QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, handle.mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (double dy : offsets) send(QEvent::MouseMove, start + QPointF(0, dy), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPointF(0, offsets.empty() ? 0 : offsets.back()), Qt::NoButton);
}

TEST(EditorView, TheTimelineFollowsItsRowsUntilTheFirstDragAndKeepsTheDraggedHeight) {
    EditorViewModelTest::OpenedFixture model;
    ASSERT_FALSE(model->showsVoiceRow());
    ASSERT_FALSE(model->showsMusicRow());
    EditorView view(*model, App::ColorScheme::light, App::EditorViewOptions{QImage(), false, std::nullopt});
    EXPECT_EQ(view.size(), EditorView::stillRenderSize);
    auto* timeline = view.findChild<App::EditorTimelineView*>();
    auto* handle = view.findChild<TimelineResizeHandle*>();
    ASSERT_TRUE(timeline && handle);
    EXPECT_FALSE(timeline->state().acceptsDrops) << "the still render takes no drops";
    EXPECT_EQ(timeline->height(), 220);

    model->beginVoiceoverTake(1, false);
    ASSERT_TRUE(model->showsVoiceRow());
    QCoreApplication::processEvents();
    EXPECT_EQ(timeline->height(), 288) << "a live take counts as a voice row";

    dragHandle(*handle, {-0.5, -60, -400, -200});
    EXPECT_EQ(view.draggedTimelineHeight(), 488) << "up 200 from 288, having touched the top limit";
    dragHandle(*handle, {1000});
    EXPECT_EQ(timeline->height(), 150);
    dragHandle(*handle, {-250});
    EXPECT_EQ(timeline->height(), 400);

    model->endVoiceoverTake();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.timelineHeight(), 400) << "the dragged height stays whatever rows come and go";
    EXPECT_EQ(timeline->height(), 400);
}

TEST(EditorView, EscapeClosesTheMusicSheetAndLetsItsFlagGo) {
    EditorViewModelTest::OpenedFixture model;
    EditorView view(*model, App::ColorScheme::dark, {});
    view.resize(EditorView::stillRenderSize);
    view.show();
    EXPECT_FALSE(view.sheets().musicLibrarySheet());
    model->notices().setShowsMusicLibrary(true);
    QCoreApplication::processEvents();
    QPointer<QDialog> sheet = view.sheets().musicLibrarySheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->size(), App::EditorSheets::musicSheetSize);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(model->notices().showsMusicLibrary());
    EXPECT_FALSE(view.sheets().musicLibrarySheet());

    model->notices().setShowsMusicLibrary(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.sheets().musicLibrarySheet()) << "the flag opens it again";
    model->notices().setShowsMusicLibrary(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!view.sheets().musicLibrarySheet() || !view.sheets().musicLibrarySheet()->isVisible())
        << "and closes it";
}

// A hidden transcript is neither built nor drawn: a long one played by many clips makes a word for each time a clip
// plays it. Showing it builds it as it is then, on the pool: the panel shows at once and its words follow. While it
// shows every edit reaches it.
TEST(EditorView, AHiddenTranscriptIsBuiltOnlyWhenItShows) {
    EditorViewModelTest::OpenedFixture model;
    auto say = [&](std::vector<Editor::EditorCoordinator::PreviewWord> words) {
        model->coordinatorOutsideWindow()->captions().previewTranscript(words);
        model->afterEdit();
        QCoreApplication::processEvents();
    };
    auto shownWords = [](const App::TranscriptPanel& panel) {
        std::vector<std::string> words;
        for (const auto& item : panel.state().items)
            if (const auto* word = std::get_if<Editor::TranscriptWordItem>(&item.value)) words.push_back(word->text);
        return words;
    };
    say({{1.0, 1.4, "hello"}, {1.5, 1.9, "there"}});
    EditorView view(*model, App::ColorScheme::light, {});
    App::TranscriptPanel* panel = showAtStillSize(view);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(model->transcript().items().empty()) << "hidden, the transcript is not built";
    EXPECT_TRUE(panel->state().items.empty()) << "nor are its words made";

    auto shows = [&](std::vector<std::string> words) {
        return TestSupport::pumpUntil([&] { return model->transcript().isCurrent() && shownWords(*panel) == words; });
    };
    model->transcript().setShowsTranscript(true);
    EXPECT_TRUE(shows({"hello", "there"}));
    say({{1.0, 1.4, "hello"}, {1.5, 1.9, "friend"}});
    EXPECT_TRUE(shows({"hello", "friend"})) << "an edit while it shows";

    model->transcript().setShowsTranscript(false);
    say({{1.0, 1.4, "bye"}});
    EXPECT_FALSE(model->transcript().isCurrent());
    model->transcript().setShowsTranscript(true);
    EXPECT_TRUE(shows({"bye"})) << "an edit while it was hidden";
}

// Edits while builds are under way: only the newest build is taken, whichever finishes last, and an edit while the
// panel is hidden leaves what a build under way brings out of date.
TEST(EditorView, TheTranscriptTakesOnlyItsNewestBuild) {
    EditorViewModelTest::OpenedFixture model;
    auto say = [&](const char* word) {
        model->coordinatorOutsideWindow()->captions().previewTranscript({{1.0, 1.4, word}});
        model->afterEdit();
    };
    auto words = [&] {
        std::vector<std::string> texts;
        for (const auto& item : model->transcript().items())
            if (const auto* word = std::get_if<Editor::TranscriptWordItem>(&item.value)) texts.push_back(word->text);
        return texts;
    };
    model->transcript().setShowsTranscript(true);
    for (const char* word : {"one", "two", "three"}) say(word);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return model->transcript().isCurrent(); }));
    EXPECT_EQ(words(), (std::vector<std::string>{"three"}));

    say("four");
    model->transcript().setShowsTranscript(false);
    say("five");
    TestSupport::pumpFor(200);
    EXPECT_FALSE(model->transcript().isCurrent()) << "the build of \"four\" does not make it current";
    model->transcript().setShowsTranscript(true);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return model->transcript().isCurrent(); }));
    EXPECT_EQ(words(), (std::vector<std::string>{"five"}));
}

// Tab's chain is put in reading order when controls came under the view, and a refresh in which none came leaves it
// as it stands without walking it: a tick of the playhead with a transcript's words shown looks at none of them. Each
// case starts from a chain put out of order by hand (its last control moved after the first), which only an ordering
// mends.
TEST(EditorView, TabIsOrderedWhenControlsComeAndOnlyThen) {
    EditorViewModelTest::OpenedFixture model;
    model->coordinatorOutsideWindow()->captions().previewTranscript({{1.0, 1.4, "hello"}, {1.5, 1.9, "there"}});
    model->afterEdit();
    EditorView view(*model, App::ColorScheme::light, {});
    App::TranscriptPanel* panel = showAtStillSize(view);
    ASSERT_TRUE(panel);
    // The regions in reading order; a control reads where the region it is under stands.
    const QList<const QWidget*> regions = {view.findChild<App::EditorHeaderBar*>(),
                                           view.findChild<App::EditorToolRail*>(),
                                           view.findChild<QWidget*>(QStringLiteral("transcriptColumn")),
                                           view.findChild<QWidget*>(QStringLiteral("canvasColumn")),
                                           view.findChild<App::EditorTransportBar*>(),
                                           view.findChild<TimelineResizeHandle*>(),
                                           view.findChild<App::EditorTimelineView*>(),
                                           view.findChild<QWidget*>(QStringLiteral("rightColumn"))};
    ASSERT_FALSE(regions.contains(nullptr));
    auto region = [&](const QWidget* control) {
        for (const QWidget* up = control; up && up != &view; up = up->parentWidget())
            if (regions.contains(up)) return regions.indexOf(up);
        return qsizetype(-1);
    };
    auto readsInOrder = [&] {
        const QList<QWidget*> chain = App::FocusOrder::reachable(view);
        for (qsizetype i = 1; i < chain.size(); ++i)
            if (region(chain[i - 1]) > region(chain[i])) return false;
        return !chain.isEmpty();
    };
    ASSERT_TRUE(readsInOrder());
    const struct {
        const char* change;
        std::function<bool()> make; // true once the change shows
        bool ordered;
    } cases[] = {
        {"the transcript's words show",
         [&] {
             model->transcript().setShowsTranscript(true);
             return TestSupport::pumpUntil([&] {
                 return model->transcript().isCurrent() && !panel->isBuilding() && !panel->state().items.empty();
             });
         },
         true},
        {"a playhead step with the words shown",
         [&] {
             model->playback().seek(1.5);
             return TestSupport::pumpUntil([&] { return model->playback().currentTime() == 1.5; });
         },
         false},
        {"another inspector tab",
         [&] {
             model->setActiveTab(App::EditorInspectorTab::cursor);
             return true;
         },
         true},
        {"the export panel opens",
         [&] {
             model->exportModel().openExportPanel();
             return true;
         },
         true},
    };
    for (const auto& c : cases) {
        const QList<QWidget*> chain = App::FocusOrder::reachable(view);
        ASSERT_GE(chain.size(), 2);
        QWidget::setTabOrder(chain.front(), chain.back());
        ASSERT_FALSE(readsInOrder());
        const QList<QWidget*> mixed = App::FocusOrder::reachable(view);
        ASSERT_TRUE(c.make()) << c.change;
        QCoreApplication::processEvents();
        if (c.ordered)
            EXPECT_TRUE(readsInOrder()) << c.change;
        else
            EXPECT_EQ(App::FocusOrder::reachable(view), mixed) << c.change << ": the chain stood as it was";
    }
}

// Only the captions tab lists the caption blocks: the other tabs' states place no word.
TEST(EditorView, OnlyTheCaptionsTabHoldsTheCaptionBlocks) {
    EditorViewModelTest::OpenedFixture model;
    model->coordinatorOutsideWindow()->captions().previewTranscript({{1.0, 1.4, "hello"}, {1.5, 1.9, "there"}});
    for (auto tab :
         {App::EditorInspectorTab::zoom, App::EditorInspectorTab::sound, App::EditorInspectorTab::captions}) {
        const auto state =
            App::EditorInspectorState::make(tab, model->coordinator(), Editor::VoiceCleanupJobs::Off{}, {}, {});
        EXPECT_EQ(state.captions.blocks.size(), tab == App::EditorInspectorTab::captions ? 1u : 0u)
            << App::rawValue(tab);
    }
}

} // namespace

// The root over the fixture in the still render, light and dark, in the states that change its layout. The
// pictures go to $PALLIMOR_EDITOR_RENDER_DIR when it is set (to be looked at); each is the still render's size.
TEST(EditorView, RendersTheRootInItsLayoutsLightAndDark) {
    using Setup = std::function<void(App::EditorViewModel&)>;
    const std::vector<std::pair<std::string, Setup>> layouts = {
        {"root-ready", [](App::EditorViewModel&) {}},
        {"root-transcript", [](App::EditorViewModel& m) { m.transcript().setShowsTranscript(true); }},
        {"root-export", [](App::EditorViewModel& m) { m.exportModel().openExportPanel(); }},
    };
    TestSupport::TempDir temporary;
    const char* wanted = std::getenv("PALLIMOR_EDITOR_RENDER_DIR");
    const std::filesystem::path folder = wanted ? std::filesystem::path(wanted) : temporary.path();
    std::filesystem::create_directories(folder);
    auto render = [&folder](const std::string& name, App::EditorViewModel& model) {
        App::WindowRenderMode mode;
        mode.prefix = "editor";
        mode.layout = App::WindowRenderMode::Layout::framed(EditorView::stillRenderSize);
        App::WindowRenderMode::Fixture fixture{name, [&model](App::ColorScheme scheme) {
                                                   return std::unique_ptr<QWidget>(new EditorView(
                                                       model, scheme, App::EditorViewOptions{QImage(), false, {}}));
                                               }};
        for (auto scheme : {App::ColorScheme::light, App::ColorScheme::dark}) {
            auto png = mode.render(fixture, scheme);
            ASSERT_TRUE(png) << name;
            EXPECT_EQ(QImage::fromData(*png, "PNG").size(), EditorView::stillRenderSize * 2) << name;
            std::ofstream(folder / App::WindowRenderMode::fileName(mode.prefix, name, scheme), std::ios::binary)
                .write(png->constData(), png->size());
        }
    };
    for (const auto& [name, setup] : layouts) {
        EditorViewModelTest::OpenedFixture model;
        setup(*model);
        render(name, *model);
    }
    TestSupport::TempDir silentFolder;
    auto files = TestSupport::copyEditorFixture(silentFolder.path());
    App::EditorViewModel::Opening opening;
    opening.screenVideo = files.screenVideo;
    opening.sourceName = "recording-e1-fixture";
    auto silent = TestSupport::blockOn(App::EditorViewModel::make(
        opening, App::EditorViewModel::LoadPhase::ready, App::MicAudioStatus::silent, 0, false, std::nullopt, false));
    ASSERT_TRUE(silent);
    render("root-nomic", *silent);
}
