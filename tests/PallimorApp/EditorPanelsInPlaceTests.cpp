// The editor's panels change their widgets in place while only values move (an export's or an upload's progress,
// the playhead), and make them again when their structure changes (another phase, other items). A widget that is
// made again loses a press that spans the change and the keyboard focus: the tests hold on to the widgets with
// QPointer and check they are the same objects after the updates.

#include "tests/PallimorApp/EditorViewFixtures.h"
#include "tests/PallimorApp/InPlaceSupport.h"
#include "tests/PallimorApp/TimelineItemReadings.h"

#include "app/Editor/Canvas/EditorCanvas.h"
#include "app/Editor/Common/EditorButton.h"
#include "app/Editor/Common/EditorLabels.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Export/EditorExportPanel.h"
#include "app/Editor/Inspector/EditorInspector.h"
#include "app/Editor/Share/SharePanel.h"
#include "app/Editor/Timeline/EditorTimelineView.h"
#include "app/Editor/Window/EditorHeaderBar.h"
#include "app/Editor/Window/EditorToolRail.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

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

App::EditorHeaderState headerState() {
    App::EditorHeaderState state;
    state.title = "Take";
    state.status = App::ShareStatusPill::make(nullptr);
    state.lengthLabel = "screen recording \u00B7 0:06";
    state.canUndo = true;
    state.canShare = true;
    return state;
}

App::EditorToolRailState railState() {
    App::EditorToolRailState state;
    state.transcriptEnabled = true;
    state.transcriptHint = "Edit by transcript";
    state.splitEnabled = true;
    state.splitHint = "Split the selected clips at the playhead (T or Ctrl+B)";
    state.zoomEnabled = true;
    state.zoomHint = "Add a zoom at the playhead (Z)";
    return state;
}

// A change of one panel's state: the widgets (by object name) that must stay the same objects, the first of them
// holding the keyboard focus throughout, and those that must be made anew.
struct PanelChange {
    const char* what;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<void(QWidget&)> change;
    std::vector<const char*> kept;
    std::vector<const char*> remade;
};

template <typename Panel, typename State>
std::function<void(QWidget&)> setting(State state) {
    return [state](QWidget& panel) { static_cast<Panel&>(panel).setState(state); };
}

std::vector<PanelChange> panelChanges() {
    using App::EditorHeaderBar;
    using App::EditorInspector;
    using App::EditorToolRail;
    using Tab = App::EditorInspectorTab;
    auto header = [] {
        return std::make_unique<EditorHeaderBar>(headerState(), App::EditorHeaderActions{}, App::PMPalette::light());
    };
    auto rail = [] {
        return std::make_unique<EditorToolRail>(railState(), App::EditorToolRailActions{}, App::PMPalette::light());
    };
    auto canvas = [] {
        return std::make_unique<App::EditorCanvas>(App::EditorCanvasState{}, App::EditorCanvasActions{}, nullptr,
                                                   QImage(), false, App::PMPalette::light(),
                                                   App::EditorPalette::light());
    };
    auto inspector = [] {
        return std::make_unique<EditorInspector>(EditorViewFixtures::inspector(Tab::zoom),
                                                 App::EditorInspectorActions{}, true, App::PMPalette::light(),
                                                 App::EditorPalette::light());
    };

    auto edited = headerState();
    edited.title = "Renamed take";
    edited.lengthLabel = "screen recording \u00B7 0:04";
    edited.canUndo = false;
    edited.canRedo = true;
    edited.canShare = false;
    auto autosaveFailed = headerState();
    autosaveFailed.autosaveFailureHint = "Your edits couldn't be autosaved: disk full";
    auto transcriptOpen = railState();
    transcriptOpen.transcriptOn = true;
    transcriptOpen.transcriptHint = "Close the transcript";
    transcriptOpen.splitEnabled = false;
    transcriptOpen.splitHint = "Select a clip under the playhead to split it";
    App::EditorCanvasState playing;
    playing.isPlaying = true;
    App::EditorCanvasState failed;
    failed.phase = Editor::EditorLoadPhase::failed;
    auto otherTabsValues = EditorViewFixtures::inspector(Tab::zoom);
    otherTabsValues.cursor.size = 1.5;
    otherTabsValues.soundTabEnabled = false;
    auto zoomValues = EditorViewFixtures::inspector(Tab::zoom);
    zoomValues.zoom.autoZoomsOn = false;
    auto zoomShape = EditorViewFixtures::inspector(Tab::zoom);
    zoomShape.zoom.selected.reset();

    return {
        {"the header's title, length, undo, redo and share",
         header,
         setting<EditorHeaderBar>(edited),
         {"Save to file", "Undo", "Redo", "Share"},
         {}},
        {"the header's autosave warning",
         header,
         setting<EditorHeaderBar>(autosaveFailed),
         {"Undo", "autosaveFailure", "Share"},
         {}},
        {"the rail's transcript and split buttons",
         rail,
         setting<EditorToolRail>(transcriptOpen),
         {"text.quote", "scissors", "plus.magnifyingglass"},
         {}},
        {"the canvas playing", canvas, setting<App::EditorCanvas>(playing), {"Play"}, {}},
        {"the canvas failing to load", canvas, setting<App::EditorCanvas>(failed), {}, {"Play"}},
        {"the inspector's other tabs",
         inspector,
         setting<EditorInspector>(otherTabsValues),
         {"tab-zoom", "tab-sound", "inspectorScroll", "autoZooms", "removeZoom"},
         {}},
        {"the inspector's open tab's values",
         inspector,
         setting<EditorInspector>(zoomValues),
         {"autoZooms", "tab-zoom", "inspectorScroll", "removeZoom"},
         {}},
        {"the inspector's open tab's shape",
         inspector,
         setting<EditorInspector>(zoomShape),
         {"tab-zoom", "inspectorScroll"},
         {"autoZooms", "removeZoom"}},
        {"the inspector's tab",
         inspector,
         setting<EditorInspector>(EditorViewFixtures::inspector(Tab::cursor)),
         {"tab-cursor", "tab-zoom", "inspectorScroll"},
         {"autoZooms"}},
    };
}

} // namespace

// A focused control and a press held on one survive every change that leaves the panel's shape as it was.
TEST(EditorPanelsInPlace, TheFramePanelsKeepTheirWidgetsUnlessTheirShapeChanges) {
    for (const PanelChange& c : panelChanges()) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> panel = c.make();
        panel->setAttribute(Qt::WA_DontShowOnScreen);
        panel->resize(panel->sizeHint().expandedTo(QSize(900, 600)));
        panel->show();
        std::vector<QPointer<QWidget>> kept;
        std::vector<QPointer<QWidget>> remade;
        for (const char* name : c.kept) kept.emplace_back(panel->findChild<QWidget*>(name));
        for (const char* name : c.remade) remade.emplace_back(panel->findChild<QWidget*>(name));
        for (const auto& widget : kept) ASSERT_TRUE(widget);
        for (const auto& widget : remade) ASSERT_TRUE(widget);
        if (!kept.empty()) kept.front()->setFocus();

        c.change(*panel);
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_TRUE(kept[i]) << c.kept[i] << " was made anew";
            EXPECT_EQ(panel->findChild<QWidget*>(c.kept[i]), kept[i].data()) << c.kept[i];
        }
        EXPECT_TRUE(kept.empty() || (kept.front() && panel->focusWidget() == kept.front().data())) << "focus kept";
        for (size_t i = 0; i < remade.size(); ++i) EXPECT_FALSE(remade[i]) << c.remade[i] << " was kept";
    }
}

// What the kept widgets show after a change is what a panel made from the new state shows.
TEST(EditorPanelsInPlace, TheFramePanelsShowTheirNewValuesInPlace) {
    const App::PMPalette& palette = App::PMPalette::light();
    App::EditorHeaderBar header(headerState(), {}, palette);
    auto edited = headerState();
    edited.title = "Renamed take";
    edited.status = {"largecircle.fill.circle", "Link live", App::ShareStatusPill::Tone::sage};
    edited.autosaveFailureHint = "Your edits couldn't be autosaved: disk full";
    edited.lengthLabel = "screen recording \u00B7 0:04";
    edited.canUndo = false;
    header.setState(edited);
    bool lengthShown = false;
    for (auto* label : header.findChildren<QLabel*>()) lengthShown = lengthShown || label->text() == edited.lengthLabel;
    auto* title = header.findChild<App::EndElidedLabel*>("editorTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Renamed take");
    EXPECT_TRUE(lengthShown);
    EXPECT_TRUE(controlNamed<QWidget>(header, "Link live"));
    auto* warning = header.findChild<QWidget*>("autosaveFailure");
    ASSERT_TRUE(warning);
    EXPECT_FALSE(warning->isHidden());
    EXPECT_EQ(warning->accessibleDescription(), *edited.autosaveFailureHint);
    auto* undo = header.findChild<QAbstractButton*>("Undo");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->accessibleDescription(), "Nothing to undo");
    header.setState(headerState());
    EXPECT_TRUE(warning->isHidden()) << "the warning goes with the failure";
    EXPECT_TRUE(undo->isEnabled());

    App::EditorToolRail rail(railState(), {}, palette);
    auto open = railState();
    open.transcriptOn = true;
    open.transcriptHint = "Close the transcript";
    rail.setState(open);
    auto* transcript = rail.findChild<QAbstractButton*>("text.quote");
    EXPECT_EQ(transcript->accessibleName(), "Close the transcript");
    EXPECT_EQ(static_cast<App::EditorButton*>(transcript)->look().fill, palette.weak) << "drawn as on";

    App::EditorCanvas canvas({}, {}, nullptr, QImage(), false, palette, App::EditorPalette::light());
    App::EditorCanvasState playing;
    playing.isPlaying = true;
    canvas.setState(playing);
    auto* play = canvas.findChild<App::EditorButton*>("Play");
    EXPECT_EQ(play->look().symbol, "pause.fill");
    EXPECT_EQ(play->accessibleName(), "Pause (Space)");

    App::EditorInspector inspector(EditorViewFixtures::inspector(App::EditorInspectorTab::zoom), {}, true, palette,
                                   App::EditorPalette::light());
    auto noSound = EditorViewFixtures::inspector(App::EditorInspectorTab::zoom);
    noSound.soundTabEnabled = false;
    inspector.setState(noSound);
    auto* sound = inspector.findChild<QAbstractButton*>("tab-sound");
    EXPECT_FALSE(sound->isEnabled());
    EXPECT_EQ(sound->accessibleDescription(), "This clip's recording has no sound to adjust");
}

// The inspector's tab keeps the place it was scrolled to through a change of its own values; another tab opens at its
// top.
TEST(EditorPanelsInPlace, TheInspectorKeepsItsScrollPositionForTheSameTab) {
    App::EditorInspector inspector(EditorViewFixtures::inspector(App::EditorInspectorTab::sound), {}, true,
                                   App::PMPalette::light(), App::EditorPalette::light());
    inspector.setAttribute(Qt::WA_DontShowOnScreen);
    inspector.resize(App::EditorInspector::width, 220);
    inspector.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = inspector.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 40) << "the sound tab is taller than the panel";
    bar->setValue(40);
    auto louder = EditorViewFixtures::inspector(App::EditorInspectorTab::sound);
    louder.sound.clip->sound.micVolume = 0.9;
    inspector.setState(louder);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 40);
    inspector.setState(EditorViewFixtures::inspector(App::EditorInspectorTab::captions));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
}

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

// The export panel made again for a new structure keeps the focus in itself, whichever key changed it: a quality
// picked keeps it on that quality, "Save…" hands it to "Cancel export" of the progress line that takes its place,
// and a cancelled export gives it back to "Save…".
TEST(EditorExportPanel, ANewStructureKeepsTheFocusInThePanel) {
    EditorExportPanelState state = EditorExportPanelState::make({}, EditorExportQuality::source, std::nullopt, "Take");
    std::unique_ptr<EditorExportPanel> panel;
    // As in the window, the new state comes back after the key has done its work.
    auto show = [&panel](EditorExportPanelState next) {
        QMetaObject::invokeMethod(
            panel.get(), [&panel, next] { panel->setState(next); }, Qt::QueuedConnection);
    };
    App::EditorExportPanelActions actions;
    actions.setQuality = [&](EditorExportQuality quality) {
        show(EditorExportPanelState::make({}, quality, std::nullopt, "Take"));
    };
    actions.chooseDestinationAndExport = [&] { show(rendering(0)); };
    actions.cancelExport = [&] {
        show(EditorExportPanelState::make({}, EditorExportQuality::p1080, std::nullopt, "Take"));
    };
    panel = std::make_unique<EditorExportPanel>(state, actions, App::PMPalette::light());
    panel->resize(348, 600);
    panel->show();
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    controlNamed<QWidget>(*panel, "1080p")->setFocus(Qt::TabFocusReason);
    const struct {
        Qt::Key key;
        QString focusedAfter;
    } presses[] = {
        {Qt::Key_Space, "1080p"},         {Qt::Key_Tab, "720p"},         {Qt::Key_Tab, "Save\u2026"},
        {Qt::Key_Space, "Cancel export"}, {Qt::Key_Space, "Save\u2026"},
    };
    for (const auto& press : presses) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        SCOPED_TRACE(focused->accessibleName().toStdString());
        QTest::keyClick(focused, press.key);
        // The new state comes; the controls of a new structure show once the event loop has run again.
        QCoreApplication::processEvents();
        EXPECT_TRUE(
            QTest::qWaitFor([] { return QApplication::focusWidget() && QApplication::focusWidget()->isVisible(); }));
        ASSERT_TRUE(QApplication::focusWidget()) << "the focus went with the panel's old controls";
        EXPECT_EQ(QApplication::focusWidget()->accessibleName(), press.focusedAfter);
    }
}

// The saved file's line, as wide as the window's side column gives it: the file's name shows whole, the folder before
// it is what gets shortened, and the label is as tall as the lines it shows (on one line, or the folder over the
// name), so nothing of the name is cut.
TEST(EditorExportPanel, TheSavedLineShowsTheFilesNameWholeAndShortensItsFolder) {
    const std::string name = "Onboarding walkthrough 2.mp4";
    for (const std::string folder : {"/tmp/", "/home/someone/Videos/Exports of the team's onboarding sessions/"}) {
        SCOPED_TRACE(folder);
        const std::string file = folder + name;
        EditorExportPhase phase{EditorExportPhase::Kind::done, 1, file, EditorExportQuality::p1080, {}};
        EditorExportPanel panel(EditorExportPanelState::make(phase, EditorExportQuality::p1080, std::nullopt, "Take"),
                                {}, App::PMPalette::light());
        panel.resize(348, 600);
        panel.show();
        QCoreApplication::processEvents();
        App::MiddleElidedLabel* saved = nullptr;
        // The label has no meta-object of its own, so a search by its type would take in every QLabel.
        for (auto* widget : panel.findChildren<QWidget*>())
            if (auto* label = dynamic_cast<App::MiddleElidedLabel*>(widget);
                label && label->text() == QString::fromStdString(file))
                saved = label;
        ASSERT_NE(saved, nullptr);
        const QString shown = saved->shownText(saved->width());
        EXPECT_TRUE(shown.endsWith(QString::fromStdString(name))) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("/"))) << shown.toStdString();
        EXPECT_GE(saved->height(), saved->heightForWidth(saved->width())) << shown.toStdString();
        const QStringList lines = shown.split(QLatin1Char('\n'));
        EXPECT_LE(lines.size(), 2);
        for (const QString& line : lines)
            EXPECT_LE(QFontMetricsF(App::EditorType::time()).horizontalAdvance(line), saved->width())
                << line.toStdString();
    }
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

namespace {

using TestSupport::timelineItemReading;
using TestSupport::timelineItemReadings;

// Whether the object a reader was given is still the one it reads.
bool stillRead(QAccessible::Id id) {
    QAccessibleInterface* reading = QAccessible::accessibleInterface(id);
    return reading && reading->isValid();
}

// The items' kinds and numbers from their names, in the reader's order: "Clip 3, …" is "clip-2", "Auto zoom 5" is
// "zoom-4".
std::vector<QString> standInNames(App::EditorTimelineView& view) {
    std::vector<QString> names;
    for (QAccessibleInterface* item : timelineItemReadings(view)) {
        const QString title = item->text(QAccessible::Name).section(',', 0, 0);
        const QString kind = title.startsWith("Clip") ? "clip" : title.contains("oom") ? "zoom" : title;
        names.push_back(QString("%1-%2").arg(kind).arg(title.section(' ', -1).toInt() - 1));
    }
    return names;
}

std::vector<QString> names(const char* kind, int count) {
    std::vector<QString> result;
    for (int i = 0; i < count; ++i) result.push_back(QString("%1-%2").arg(kind).arg(i));
    return result;
}

template <typename... Lists>
std::vector<QString> joined(Lists... lists) {
    std::vector<QString> result;
    (result.insert(result.end(), lists.begin(), lists.end()), ...);
    return result;
}

} // namespace

TEST(EditorPanelsInPlace, TheTimelineKeepsItsItemsWhileThePlayheadMoves) {
    auto state = EditorViewFixtures::editedTimeline();
    App::EditorTimelineView view(state, {}, App::PMPalette::light(), App::EditorPalette::light());
    view.resize(1512, 220);
    ASSERT_EQ(timelineItemReadings(view).size(), 5u);
    const QAccessible::Id firstClip = QAccessible::uniqueId(timelineItemReading(view, "Clip 1,"));
    const QAccessible::Id lastClip = QAccessible::uniqueId(timelineItemReading(view, "Clip 3,"));
    for (double time : {0.5, 1.0, 1.5}) {
        state.currentTime = time;
        view.setState(state);
    }
    view.setCurrentTime(2.5);
    EXPECT_TRUE(stillRead(firstClip)) << "the clip's object outlived the playhead's moves";
    EXPECT_EQ(view.state().currentTime, 2.5);

    state.clips.pop_back();
    view.setState(state);
    EXPECT_TRUE(stillRead(firstClip)) << "a clip that is still there keeps its object";
    EXPECT_FALSE(stillRead(lastClip)) << "the object of a clip that is gone goes with it";
    EXPECT_EQ(QAccessible::uniqueId(timelineItemReading(view, "Clip 1,")), firstClip);
    EXPECT_EQ(timelineItemReadings(view).size(), 4u);
}

// An item's object is kept for as long as an item has its kind and number: a split, a new zoom or a selection makes
// objects only for the new items (the rest keep theirs, and a screen reader its place), and every change keeps them
// in the timeline's order, new ones among the old. Titles, selection and places follow the items. None is made
// before a reader asks for it.
TEST(EditorPanelsInPlace, TheTimelinesStandInsAreMadeOnlyForNewItems) {
    auto state = EditorViewFixtures::editedTimeline();
    App::EditorTimelineView view(state, {}, App::PMPalette::light(), App::EditorPalette::light());
    view.resize(1512, 220);
    const std::size_t widgets = std::size_t(view.findChildren<QWidget*>().size());
    EXPECT_EQ(view.standIns().made(), 0u) << "nothing is made before a reader asks";
    EXPECT_EQ(standInNames(view), joined(names("clip", 3), names("zoom", 2)));
    const QAccessible::Id secondClip = QAccessible::uniqueId(timelineItemReading(view, "Clip 2,"));
    const auto made = [&] { return view.standIns().made(); };

    state.clips[0].selected = true;
    state.clips[1].selected = false;
    const auto before = made();
    view.setState(state);
    timelineItemReadings(view);
    EXPECT_EQ(made(), before) << "a selection makes no object";
    EXPECT_TRUE(timelineItemReading(view, "Clip 1,")->state().selected);
    EXPECT_FALSE(timelineItemReading(view, "Clip 2,")->state().selected);
    EXPECT_EQ(QAccessible::uniqueId(timelineItemReading(view, "Clip 2,")), secondClip);

    auto split = state.clips.back();
    split.clip.index = 3;
    split.clip.speed = 1;
    split.clip.start = 5.333;
    split.clip.end = 6;
    state.clips.push_back(split);
    view.setState(state);
    EXPECT_EQ(standInNames(view), joined(names("clip", 4), names("zoom", 2))) << "the new clip before the zooms";
    EXPECT_EQ(made(), before + 1) << "a split makes the new clip's object alone";
    EXPECT_EQ(timelineItemReading(view, "Clip 4,")->text(QAccessible::Name), "Clip 4, 0:05 to 0:06");
    EXPECT_EQ(QAccessible::uniqueId(timelineItemReading(view, "Clip 2,")), secondClip);

    for (int i = 0; i < 40; ++i)
        state.zooms.push_back({{QUuid::createUuid(), 6.0 + i * 0.1, 6.05 + i * 0.1, true}, false});
    view.setState(state);
    EXPECT_EQ(standInNames(view), joined(names("clip", 4), names("zoom", 42)));
    EXPECT_EQ(QAccessible::uniqueId(timelineItemReading(view, "Clip 2,")), secondClip)
        << "the items before the new ones keep theirs";
    EXPECT_TRUE(timelineItemReading(view, "Auto zoom 42")->isValid());

    const QRect place = timelineItemReading(view, "Clip 2,")->rect();
    state.clips[1].clip.end = 3;
    state.clips.erase(state.clips.begin() + 2, state.clips.end());
    state.zooms.resize(1);
    view.setState(state);
    EXPECT_EQ(standInNames(view), joined(names("clip", 2), names("zoom", 1)));
    EXPECT_LT(timelineItemReading(view, "Clip 2,")->rect().width(), place.width()) << "the object follows its clip";
    EXPECT_EQ(QAccessible::uniqueId(timelineItemReading(view, "Clip 2,")), secondClip);
    EXPECT_EQ(std::size_t(view.findChildren<QWidget*>().size()), widgets) << "no widget stands behind an item";
}
