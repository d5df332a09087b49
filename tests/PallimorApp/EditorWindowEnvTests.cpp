#include "app/Common/Detached.h"
#include "app/Common/FocusOrder.h"
#include "app/Common/RevealFile.h"
#include "app/Editor/Canvas/EditorPlayerView.h"
#include "app/Editor/Captions/TranscriptItemView.h"
#include "app/Editor/Common/EditorLabels.h"
#include "app/Editor/Common/HoverHint.h"
#include "app/Editor/Export/EditorExportBindings.h"
#include "app/Editor/Export/EditorExportPanel.h"
#include "app/Editor/Media/EditorMediaActions.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Model/TimelineViewport.h"
#include "app/Editor/Sound/VoiceoverPanelController.h"
#include "app/Editor/Sound/VoiceoverPanelView.h"
#include "app/Editor/Sound/VoiceoverSession.h"
#include "app/Editor/Timeline/EditorTimelineView.h"
#include "app/Editor/Timeline/TimelineResizeHandle.h"
#include "app/Editor/Window/EditorHeaderBar.h"
#include "app/Editor/Window/EditorToolRail.h"
#include "app/Editor/Window/EditorTransportBar.h"
#include "app/Editor/Window/EditorView.h"
#include "app/Editor/Window/EditorWindowController.h"
#include "app/Editor/Window/EditorWindows.h"

#include "Editor/Captions/TranscriptCache.h"
#include "Editor/Coordinator/EditorLook.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Library/ProjectLibraryWindowController.h"
#include "app/Library/TakeRegistration.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/SignalCount.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToneWav.h"
#include "tests/support/UnderstatedPictures.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>

namespace fs = std::filesystem;
using App::EditorViewModel;
using App::EditorWindowController;
using App::EditorWindows;

namespace {

// A project of the fixture's take in a store of the test's own, opened as the application opens it.
class EditorWindowEnv : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(temp / "take");
        files = TestSupport::copyEditorFixture(temp / "take");
        CaptureEngine::RecordingArtifacts take;
        take.screenVideo = files.screenVideo;
        take.facecam = files.facecam;
        take.cursorTelemetry = files.cursorTelemetry;
        Editor::ProjectStore store(temp / "projects");
        store.create(App::TakeRegistration::handoff(take), projectId, "Demo", "2025-01-31T09:05:00Z",
                     "2025-01-31T09:05:00Z", std::nullopt);
        fixture = App::EditorFixture::forProject(*store.recording(projectId), projectId);
        options.projectsDirectory = temp / "projects";
    }

    EditorWindowController* open() {
        QSignalSpy opened(&windows, &EditorWindows::windowOpened);
        windows.open(fixture, "Pallimor \u2014 take", options);
        if (!TestSupport::reachesCount(opened, 1, 90'000)) return nullptr;
        return windows.window(projectId);
    }

    void close(EditorWindowController* window) {
        QSignalSpy closed(&windows, &EditorWindows::windowClosed);
        window->close();
        // With nothing to await the sequence ends inside the close itself.
        ASSERT_TRUE(TestSupport::reachesCount(closed, 1, 60'000)) << "the close sequence ended";
    }

    std::vector<Editor::EditorAudioClip> savedVoiceClips() {
        auto model = TestSupport::blockOn(EditorWindows::makeViewModel(fixture, options));
        return model->coordinator() ? model->coordinator()->audio().audioClips()
                                    : std::vector<Editor::EditorAudioClip>{};
    }

    template <typename Condition>
    static bool waitFor(Condition condition, int timeoutMs) {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    // The open or save panel showing; none while none does.
    static QFileDialog* shownPanel() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible()) return panel;
        return nullptr;
    }

    TestSupport::TempDir temp;
    TestSupport::EditorFixtureFiles files;
    std::string projectId = Platform::newUuidString();
    App::EditorFixture fixture;
    EditorWindows::Options options;
    EditorWindows windows;
};

TEST_F(EditorWindowEnv, OneWindowPerProjectAndItClosesInOrder) {
    EditorWindowController* window = open();
    ASSERT_TRUE(window);
    windows.open(fixture, "Pallimor \u2014 take", options);
    EXPECT_EQ(windows.windows().size(), 1u) << "the open project's window is raised, not opened twice";
    EXPECT_EQ(window->window()->minimumSize(), QSize(1120, 760));
    EXPECT_TRUE(windows.present(projectId));
    EXPECT_FALSE(windows.present(Platform::newUuidString())) << "a project without a window";
    close(window);
    EXPECT_TRUE(windows.windows().empty());
    EXPECT_FALSE(windows.present(projectId)) << "a closed project's window";
}

TEST_F(EditorWindowEnv, PlaysAndPausesFromTheSpaceKey) {
    EditorWindowController* window = open();
    ASSERT_TRUE(window);
    QTest::keyClick(window->window(), Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return window->viewModel().playback().currentTime() > 0.5; }, 20'000))
        << "the preview plays";
    EXPECT_TRUE(window->viewModel().playback().isPlaying());
    QTest::keyClick(window->window(), Qt::Key_Space);
    EXPECT_FALSE(window->viewModel().playback().isPlaying()) << "the same key pauses";
    close(window);
}

// The window's part a control stands in, for the Tab order.
std::string partOf(const QWidget* control) {
    for (const QWidget* at = control; at; at = at->parentWidget()) {
        if (dynamic_cast<const App::EditorHeaderBar*>(at)) return "header";
        if (dynamic_cast<const App::EditorToolRail*>(at)) return "rail";
        if (at->objectName() == "transcriptColumn") return "transcript";
        if (at->objectName() == "canvasColumn") return "canvas";
        if (dynamic_cast<const App::EditorTransportBar*>(at)) return "transport";
        if (dynamic_cast<const App::EditorTimelineView*>(at)) return "timeline";
        if (at->objectName() == "rightColumn") return "inspector";
    }
    return "elsewhere";
}

// What a stop shows: the timeline without its children, whose buttons draw rings of their own; any other stop with
// them, since some draw their ring on a child.
QImage stopPicture(QWidget& control) {
    if (!dynamic_cast<App::EditorTimelineView*>(&control)) return control.grab().toImage();
    QImage picture(control.size() * control.devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(control.devicePixelRatio());
    picture.fill(Qt::transparent);
    control.render(&picture, {}, {}, QWidget::DrawWindowBackground);
    return picture;
}

bool activate(QWidget& window) {
    window.activateWindow();
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 10'000);
}

// Tab from the header's first control runs through the window in its reading order and comes back, and every
// control it stops on has a name a reader says and draws its focus ring while it has the focus.
TEST_F(EditorWindowEnv, TabRunsInReadingOrderAndEachStopShowsTheFocus) {
    EditorWindowController* window = open();
    ASSERT_TRUE(window);
    QWidget* top = window->window();
    ASSERT_TRUE(activate(*top));
    auto* header = top->findChild<App::EditorHeaderBar*>();
    ASSERT_TRUE(header);
    const QList<QWidget*> headerControls = App::FocusOrder::reachable(*header);
    ASSERT_FALSE(headerControls.isEmpty());
    auto shown = std::find_if(headerControls.begin(), headerControls.end(),
                              [](QWidget* control) { return control->isVisible() && control->isEnabled(); });
    ASSERT_NE(shown, headerControls.end());
    QWidget* first = *shown;
    first->setFocus(Qt::TabFocusReason);
    std::vector<std::string> parts;
    std::string names;
    QWidget* at = first;
    for (int stop = 0; stop < 200; ++stop) {
        ASSERT_TRUE(at && at->hasFocus());
        names += at->accessibleName().toStdString() + " | ";
        EXPECT_FALSE(at->accessibleName().isEmpty())
            << "a stop a reader cannot name: " << at->objectName().toStdString();
        if (parts.empty() || parts.back() != partOf(at)) parts.push_back(partOf(at));
        const QImage focused = stopPicture(*at);
        QTest::keyClick(at, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        ASSERT_NE(next, at) << names;
        EXPECT_NE(stopPicture(*at), focused) << "no focus ring on " << at->accessibleName().toStdString();
        at = next;
        if (at == first) break;
    }
    EXPECT_EQ(at, first) << "Tab comes back to where it began: " << names;
    const std::vector<std::string> readingOrder = {"header", "rail", "canvas", "transport", "timeline", "inspector"};
    EXPECT_EQ(parts, readingOrder) << names;
    for (const char* name : {"Save to file | Share", "Play | Clip speed 1\u00D7 | ", "Add clip | Add audio"})
        EXPECT_NE(names.find(name), std::string::npos) << name << " in " << names;
    close(window);
}

// The focused control takes the keys it uses: Return, Enter and Space press a button or a tab without playing, a
// slider's arrows and Page keys move it by a hundredth and a tenth without moving the playhead. Escape closes the
// export panel, whose Tab order is its choices, "Save…" and then its close, as its close button does; Space on the
// window plays; Ctrl+W closes the window as its close button does.
TEST_F(EditorWindowEnv, TheFocusedControlTakesItsKeysAndTheWindowTheRest) {
    EditorWindowController* window = open();
    ASSERT_TRUE(window);
    QWidget* top = window->window();
    ASSERT_TRUE(activate(*top));
    EditorViewModel& model = window->viewModel();
    auto control = [top](const QString& name) -> QWidget* {
        for (QWidget* found : top->findChildren<QWidget*>())
            if ((found->accessibleName() == name || found->objectName() == name) && found->isVisible()) return found;
        return nullptr;
    };
    auto press = [](QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, key, modifiers);
    };

    QWidget* mute = control("mute");
    ASSERT_TRUE(mute);
    press(mute, Qt::Key_Return);
    EXPECT_TRUE(model.playback().isMuted()) << "Return pressed the button";
    press(mute, Qt::Key_Space);
    EXPECT_FALSE(model.playback().isMuted()) << "Space pressed the button";
    EXPECT_FALSE(model.playback().isPlaying()) << "Space on a button does not play";

    QWidget* cursorTab = control("Cursor");
    ASSERT_TRUE(cursorTab);
    press(cursorTab, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(model.activeTab(), App::EditorInspectorTab::cursor) << "Enter pressed the tab";

    QPointer<QAbstractSlider> size = qobject_cast<QAbstractSlider*>(control("timelineZoomSlider"));
    ASSERT_TRUE(size);
    const double playhead = model.playback().currentTime();
    size->setFocus(Qt::TabFocusReason);
    const bool fromTop = size->sliderPosition() > size->maximum() / 2;
    struct Step {
        Qt::Key key;
        int by;
    };
    const Step steps[] = {{fromTop ? Qt::Key_Left : Qt::Key_Right, fromTop ? -10 : 10},
                          {fromTop ? Qt::Key_PageDown : Qt::Key_PageUp, fromTop ? -100 : 100}};
    for (const Step& step : steps) {
        ASSERT_TRUE(size);
        const int before = size->sliderPosition();
        QTest::keyClick(size, step.key);
        EXPECT_EQ(size->sliderPosition(), before + step.by);
    }
    EXPECT_EQ(model.playback().currentTime(), playhead) << "the arrows moved the slider, not the playhead";

    QWidget* saveToFile = control("Save to file");
    ASSERT_TRUE(saveToFile);
    press(saveToFile, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return top->findChild<App::EditorExportPanel*>() != nullptr; }, 5'000));
    QStringList panelOrder;
    for (QWidget* stop : App::FocusOrder::reachable(*top->findChild<App::EditorExportPanel*>()))
        panelOrder << stop->accessibleName();
    EXPECT_EQ(panelOrder.join(", ").toStdString(), "Source, 1080p, 720p, Save\u2026, Close");
    ASSERT_TRUE(waitFor([&] { return control("Save\u2026") != nullptr; }, 5'000)) << "the panel shows";
    QWidget* save = control("Save\u2026");
    press(save, Qt::Key_Escape);
    EXPECT_FALSE(model.exportModel().showsExportPanel()) << "Escape closed the panel";

    QTest::keyClick(top, Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return model.playback().isPlaying(); }, 10'000)) << "Space on no control plays";
    QTest::keyClick(top, Qt::Key_Space);

    QSignalSpy closed(&windows, &EditorWindows::windowClosed);
    QTest::keyClick(top, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(TestSupport::reachesCount(closed, 1, 60'000)) << "Ctrl+W closed the window";
}

// The background tiles are one Tab stop, as a group of radio buttons is: Tab comes to the chosen tile (chosen with
// the pointer) and goes on past the tiles, Shift+Tab back to it; the arrows, Home and End move the focus through them
// along the grid without picking or moving the playhead; Space and Return pick the focused tile, which a reader then
// reads as checked, and the tiles stay one stop around the picked one.
TEST_F(EditorWindowEnv, TheBackgroundTilesAreOneTabStopWhoseArrowsMoveAndSpacePicks) {
    EditorWindowController* window = open();
    ASSERT_TRUE(window);
    QWidget* top = window->window();
    ASSERT_TRUE(activate(*top));
    EditorViewModel& model = window->viewModel();
    model.setActiveTab(App::EditorInspectorTab::background);
    const std::vector<std::string> names = Editor::EditorLook::backgroundNames();
    auto tile = [&](size_t index) {
        return top->findChild<QWidget*>(QString::fromStdString("background-" + names.at(index)));
    };
    ASSERT_TRUE(waitFor([&] { return tile(0) && tile(0)->isVisible(); }, 5'000));
    const auto current = [&] { return model.coordinator()->look().currentBackgroundName(); };
    auto focusedTile = [&]() -> std::optional<size_t> {
        for (size_t i = 0; i < names.size(); ++i)
            if (QApplication::focusWidget() == tile(i)) return i;
        return std::nullopt;
    };
    auto key = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    auto readsChecked = [&](size_t index) {
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(tile(index));
        EXPECT_EQ(reading->role(), QAccessible::RadioButton);
        return reading->state().checkable && reading->state().checked;
    };
    // The tiles one Tab stop at `at`, between two controls of their own.
    auto oneStopAt = [&](size_t at) {
        key(Qt::Key_Tab);
        QWidget* after = QApplication::focusWidget();
        EXPECT_FALSE(focusedTile()) << "Tab went on to another tile";
        key(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(focusedTile(), at);
        key(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_FALSE(focusedTile()) << "Shift+Tab went back to another tile";
        EXPECT_NE(QApplication::focusWidget(), after);
        key(Qt::Key_Tab);
        EXPECT_EQ(focusedTile(), at);
    };

    QWidget* backgroundTab = nullptr;
    for (auto* button : top->findChildren<QAbstractButton*>())
        if (button->accessibleName() == "Background" && button->isVisible()) backgroundTab = button;
    ASSERT_TRUE(backgroundTab);
    backgroundTab->setFocus(Qt::TabFocusReason);
    // Chosen by the pointer while the focus is elsewhere, a tile away from the grid's edges.
    const size_t chosen = 2;
    QTest::mouseClick(tile(chosen), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return current() == names[chosen] && readsChecked(chosen); }, 5'000));
    for (int stop = 0; stop < 20 && !focusedTile(); ++stop) key(Qt::Key_Tab);
    ASSERT_EQ(focusedTile(), chosen) << "Tab comes to the chosen tile";
    EXPECT_TRUE(readsChecked(chosen));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(tile(chosen))->parent()->role(), QAccessible::Grouping);
    oneStopAt(chosen);

    const double playhead = model.playback().currentTime();
    const struct {
        Qt::Key key;
        size_t to;
    } moves[] = {{Qt::Key_Right, chosen + 1},
                 {Qt::Key_Down, chosen + 5},
                 {Qt::Key_Left, chosen + 4},
                 {Qt::Key_Up, chosen},
                 {Qt::Key_End, names.size() - 1},
                 {Qt::Key_Right, names.size() - 1},
                 {Qt::Key_Home, 0},
                 {Qt::Key_Up, 0},
                 {Qt::Key_Right, 1}};
    for (const auto& move : moves) {
        QWidget* from = QApplication::focusWidget();
        const QImage ringed = from->grab().toImage();
        key(move.key);
        EXPECT_EQ(focusedTile(), move.to) << QKeySequence(move.key).toString().toStdString();
        if (QApplication::focusWidget() != from) {
            EXPECT_NE(from->grab().toImage(), ringed) << "its focus ring";
        }
    }
    EXPECT_EQ(current(), names[chosen]) << "the arrows chose nothing";
    EXPECT_EQ(model.playback().currentTime(), playhead) << "the arrows moved the tiles' focus, not the playhead";
    oneStopAt(1);

    const size_t picked = 1;
    key(Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return current() == names[picked] && readsChecked(picked); }, 5'000))
        << "Space picked the focused tile";
    EXPECT_FALSE(readsChecked(chosen));
    oneStopAt(picked);
    key(Qt::Key_End);
    key(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return current() == "none" && readsChecked(names.size() - 1); }, 5'000))
        << "Return picked the last tile";
    close(window);
}

// The window shows the editor's root view. While a voiceover holds the editor, a drag on the timeline's resize band
// changes nothing; once it lets go, the same drag does.
TEST_F(EditorWindowEnv, HostsTheRootViewWhosePointerTheVoiceoverLocks) {
    EditorWindowController* window = open();
    ASSERT_TRUE(window);
    auto* view = window->window()->findChild<App::EditorView*>();
    ASSERT_TRUE(view);
    window->raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->window()));
    auto* handle = view->findChild<App::TimelineResizeHandle*>();
    ASSERT_TRUE(handle);
    // The test runs on the offscreen platform: the drag goes through the application's event dispatch, as a
    // pointer's events do, not straight to the band.
    auto dragUp = [handle](int by) {
        const QPointF start = handle->mapToGlobal(QPointF(handle->width() / 2, App::TimelineResizeHandle::height / 2));
        auto send = [handle](QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
            QMouseEvent event(type, handle->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(QEvent::MouseMove, start - QPointF(0, by / 2), Qt::LeftButton);
        send(QEvent::MouseMove, start - QPointF(0, by), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start - QPointF(0, by), Qt::NoButton);
    };
    const double before = view->timelineHeight();

    window->viewModel().setVoiceoverLocked(true);
    QCoreApplication::processEvents();
    dragUp(60);
    QTest::qWait(500);
    EXPECT_FALSE(view->draggedTimelineHeight()) << "the locked content took the drag";

    window->viewModel().setVoiceoverLocked(false);
    QCoreApplication::processEvents();
    dragUp(60);
    EXPECT_TRUE(waitFor([&] { return view->draggedTimelineHeight() == before + 60; }, 5'000))
        << view->draggedTimelineHeight().value_or(-1);
    close(window);
}

// Two takes, each ended by closing the window at once: one the user had just stopped (still being saved when the
// window closes) and one still recording. Each is in the project when it is opened again.
TEST_F(EditorWindowEnv, AVoiceoverTakeIsInTheProjectAfterTheWindowClosesAtOnce) {
    for (bool stopFirst : {true, false}) {
        EditorWindowController* window = open();
        ASSERT_TRUE(window);
        window->showVoiceover();
        ASSERT_TRUE(window->voiceover());
        App::VoiceoverMicChain& microphone = window->voiceover()->session().micChain();
        App::VoiceoverTakeRun& take = window->voiceover()->session().takeRun();
        ASSERT_TRUE(waitFor([&] { return microphone.hasInput() || microphone.micError(); }, 30'000));
        ASSERT_TRUE(microphone.hasInput()) << microphone.micError().value_or("");
        take.recordButton();
        ASSERT_TRUE(waitFor([&] { return take.phase().kind == App::VoiceoverPhase::Kind::recording; }, 10'000))
            << take.warning().value_or(take.status());
        // Sound has come in for a while (a busy sound server may start the input late).
        ASSERT_TRUE(waitFor(
            [&] {
                const auto& take = window->viewModel().liveTake();
                return take && take->duration > 1.3;
            },
            30'000));
        if (stopFirst) {
            take.recordButton();
            EXPECT_EQ(take.phase().kind, App::VoiceoverPhase::Kind::saving);
        }
        close(window);
    }
    auto clips = savedVoiceClips();
    ASSERT_EQ(clips.size(), 2u) << "both takes were saved into the project";
    for (const auto& clip : clips) EXPECT_GT(clip.end - clip.start, 1.0);
}

// The window's content, the failed screen and the voiceover panel in both schemes: each paints its palette's
// colours (the content's top edge is the header bar). With PALLIMOR_RENDER_DIR set the images are kept there to be
// looked at.
TEST_F(EditorWindowEnv, RendersLightAndDark) {
    auto model = TestSupport::blockOn(EditorWindows::makeViewModel(fixture, options));
    auto failed = App::EditorViewModel::failed(
        {"This recording couldn't be opened", "The capture file looks incomplete.", "/videos/take.mp4"}, std::nullopt,
        "take");
    const QString folder = qEnvironmentVariable("PALLIMOR_RENDER_DIR");
    for (auto scheme : {App::ColorScheme::light, App::ColorScheme::dark}) {
        const QString suffix = scheme == App::ColorScheme::light ? "light" : "dark";
        const QColor background = App::PMPalette::forScheme(scheme).bg;
        const QColor header = App::PMPalette::forScheme(scheme).surface;
        App::EditorView content(*model, scheme, {});
        content.resize(EditorWindowController::widestContent, EditorWindowController::tallestContent);
        content.show();
        model->playback().seek(2.0);
        auto* player = content.findChild<App::EditorPlayerView*>();
        ASSERT_TRUE(player);
        EXPECT_TRUE(waitFor([&] { return !player->picture().isNull(); }, 10'000));
        QImage image = content.grab().toImage();
        EXPECT_EQ(image.pixelColor(2, 2), header) << suffix.toStdString();
        App::EditorView failedContent(*failed, scheme, {});
        failedContent.resize(EditorWindowController::minimumWidth, EditorWindowController::minimumHeight);
        QImage failedImage = failedContent.grab().toImage();
        EXPECT_EQ(failedImage.pixelColor(2, 2), header);
        App::VoiceoverPanelView panel({}, {}, scheme);
        panel.adjustSize();
        QImage panelImage = panel.grab().toImage();
        EXPECT_EQ(panelImage.pixelColor(2, 2), background);
        EXPECT_EQ(panelImage.width(), App::VoiceoverPanelView::panelWidth);
        if (!folder.isEmpty()) {
            image.save(folder + "/editor-window-" + suffix + ".png");
            failedImage.save(folder + "/editor-failed-" + suffix + ".png");
            panelImage.save(folder + "/voiceover-panel-" + suffix + ".png");
        }
    }
}

// The store holds the project's title, which the library shows and renames; the recording's file is named
// otherwise. The editor names the project as the library does.
TEST_F(EditorWindowEnv, ShowsTheProjectsTitleAsTheLibraryRenamedIt) {
    Editor::ProjectStore(temp / "projects").rename(projectId, "Quarterly demo");
    EditorWindowController* window = open();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->window()->windowTitle(), QString::fromUtf8("Pallimor \u2014 Quarterly demo"));
    auto* header = window->window()->findChild<App::EditorHeaderBar*>();
    ASSERT_TRUE(header);
    auto* title = header->findChild<App::EndElidedLabel*>("editorTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Quarterly demo");
    EXPECT_EQ(App::EditorExportPanelState::fileNameFor(window->viewModel().sourceName()), "Quarterly demo.mp4");
    EXPECT_EQ(App::EditorExportPanelState::fileNameFor("Q1/Q2 review"), "Q1-Q2 review.mp4")
        << "a title is proposed as one file name, not a folder to save into";
    close(window);
}

// The library renames the project while its editor is open: the editor's header and window title follow, and so
// do the name the save panel proposes and the share's title.
TEST_F(EditorWindowEnv, ARenameInTheLibraryReachesTheOpenEditor) {
    EditorWindowController* window = open();
    ASSERT_TRUE(window);
    App::LibraryHooks hooks;
    hooks.renamed = [this](const std::string& id, const std::string& title) { windows.retitle(id, title); };
    App::ProjectLibraryWindowController library(
        std::make_unique<App::ProjectLibraryModel>(Editor::ProjectStore(temp / "projects"),
                                                   [] { return std::vector<fs::path>{}; }),
        std::move(hooks));
    library.model().actions().rename(projectId, "  Quarterly demo\n");

    auto* header = window->window()->findChild<App::EditorHeaderBar*>();
    ASSERT_TRUE(header);
    auto headerShows = [header](const QString& text) {
        auto* title = header->findChild<App::EndElidedLabel*>("editorTitle");
        return title != nullptr && title->text() == text;
    };
    EXPECT_TRUE(waitFor([&] { return headerShows("Quarterly demo"); }, 20'000)) << "the header shows the new title";
    EXPECT_EQ(window->window()->windowTitle().toStdString(), "Pallimor \u2014 Quarterly demo");
    EXPECT_EQ(window->window()->accessibleName().toStdString(), "Pallimor \u2014 Quarterly demo");
    EXPECT_EQ(window->viewModel().exportModel().sourceName(), "Quarterly demo");
    close(window);
}

// The project's document is removed outside the program while its editor is open. The editor notices when the person
// comes back to its window, or when the edit they make next is saved: its header then says the project was deleted,
// in place of "Saved" and with no "Couldn't save edits" beside it, and nothing is written for the project again.
TEST_F(EditorWindowEnv, AnEditorWhoseProjectWasDeletedSaysSoAndSavesNothing) {
    const fs::path document = temp / "projects" / (projectId + ".json");
    std::string kept;
    {
        std::ifstream in(document, std::ios::binary);
        kept.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(kept.empty());
    const struct {
        const char* way;
        bool edits;
    } ways[] = {{"coming back to the window", false}, {"the next edit's save", true}};
    for (const auto& each : ways) {
        SCOPED_TRACE(each.way);
        std::ofstream(document, std::ios::binary) << kept;
        EditorWindowController* window = open();
        ASSERT_TRUE(window);
        QWidget* top = window->window();
        ASSERT_TRUE(activate(*top));
        auto* status = top->findChild<App::SymbolTextLabel*>("editorStatus");
        auto* failure = top->findChild<QWidget*>("autosaveFailure");
        ASSERT_TRUE(status && failure);
        ASSERT_EQ(status->text(), "Saved");

        ASSERT_TRUE(fs::remove(document));
        if (each.edits) {
            QTest::keyClick(top, Qt::Key_S); // the speed of the clip at the playhead
        } else {
            QWidget elsewhere;
            elsewhere.show();
            ASSERT_TRUE(activate(elsewhere));
            ASSERT_TRUE(activate(*top));
        }
        EXPECT_TRUE(waitFor([&] { return status->text() == "Project deleted"; }, 30'000))
            << status->text().toStdString();
        EXPECT_EQ(status->accessibleName(), "Project deleted");
        auto* hint = status->findChild<App::HoverHint*>();
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->text(), "This project was deleted, so edits made here are no longer saved.");
        EXPECT_FALSE(failure->isVisible()) << "one message says why nothing is saved";

        QTest::keyClick(top, Qt::Key_S);
        close(window);
        EXPECT_FALSE(fs::exists(document)) << "the closing editor wrote its edits into a document of its own making";
    }
}

// What the window's transcript panel shows as words, placeholders and notes.
std::vector<std::string> transcriptTexts(const QWidget& window) {
    std::vector<std::string> texts;
    auto* transcript = window.findChild<QWidget*>("transcript");
    if (!transcript) return texts;
    for (QWidget* shown : transcript->findChildren<QWidget*>()) {
        if (!shown->isVisible()) continue;
        if (auto* label = qobject_cast<QLabel*>(shown))
            texts.push_back(label->text().toStdString());
        else if (dynamic_cast<App::TranscriptItemView*>(shown))
            texts.push_back(shown->accessibleName().toStdString());
    }
    return texts;
}

// The transcript panel opened by its switch says what became of the sound: while it is transcribed the panel says so,
// and once every transcript is made it shows their words, or says that no speech was heard when they hold none.
TEST_F(EditorWindowEnv, TheTranscriptPanelSaysWhileItTranscribesAndWhenNoSpeechWasHeard) {
    const fs::path document = temp / "projects" / (projectId + ".json");
    std::string kept;
    {
        std::ifstream in(document, std::ios::binary);
        kept.assign(std::istreambuf_iterator<char>(in), {});
    }
    using Words = std::vector<Editor::TimelineCaptionWord>;
    const struct {
        const char* sound;
        std::optional<Words> keptWords; // the transcripts kept beside the recording; none: transcribed anew
        const char* shown;              // once every transcript is made
    } rounds[] = {
        {"transcribed anew", std::nullopt, nullptr},
        {"kept without a word", Words{}, "No speech was heard."},
        {"kept with a word", Words{{0.1, 0.5, "hello"}}, "hello"},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.sound);
        std::ofstream(document, std::ios::binary) << kept; // without the transcripts the last round saved
        EditorWindowController* window = open();
        ASSERT_TRUE(window);
        App::EditorViewModel& model = window->viewModel();
        for (const auto& target : TestSupport::blockOn(model.coordinatorOutsideWindow()->captions().captionTargets())) {
            fs::remove(target.cache);
            if (round.keptWords)
                Editor::TranscriptCache::write(target, {target.source, target.track, "en-US", *round.keptWords});
        }
        QWidget* top = window->window();
        auto says = [&](const std::string& text) {
            const auto texts = transcriptTexts(*top);
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        };
        QTest::mouseClick(top->findChild<QWidget*>("text.quote"), Qt::LeftButton);
        bool saidTranscribing = false;
        auto made = [&] {
            saidTranscribing = saidTranscribing || says("Transcribing\u2026");
            const auto& jobs = model.captionJobs();
            return jobs.status().kind == Editor::CaptionJobs::Status::Kind::ready && jobs.pendingSources().empty() &&
                   !says("Transcribing\u2026") && (!round.shown || says(round.shown));
        };
        EXPECT_TRUE(waitFor(made, 120'000)) << testing::PrintToString(transcriptTexts(*top));
        if (!round.keptWords) {
            EXPECT_TRUE(saidTranscribing) << "while the sound was transcribed";
        }
        EXPECT_FALSE(says("No words to show yet."));
        if (round.keptWords && !round.keptWords->empty()) {
            EXPECT_FALSE(says("No speech was heard."));
        }
        close(window);
    }
}

// The library deletes a project whose editor is still opening: the window never shows, and the library goes on once
// it is gone.
TEST_F(EditorWindowEnv, AProjectDeletedWhileItsEditorOpensGetsNoWindow) {
    QSignalSpy opened(&windows, &EditorWindows::windowOpened);
    QSignalSpy closed(&windows, &EditorWindows::windowClosed);
    windows.open(fixture, "Pallimor \u2014 take", options);
    auto closing = windows.closeProject(projectId);
    ASSERT_TRUE(waitFor([&] { return closing.isReady(); }, 90'000));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(opened.count(), 0);
    EXPECT_TRUE(windows.windows().empty());
    auto none = windows.closeProject(projectId);
    EXPECT_TRUE(none.isReady()) << "a project without a window closes nothing";
}

// Ctrl+Z keeps the timeline's zoom and scroll as the person set them, and the playhead in view. Undoing a long voice
// clip here leaves a timeline far shorter than the view scrolled near its end, and the playhead at its new end.
TEST_F(EditorWindowEnv, UndoKeepsTheTimelinesZoomAndThePlayheadInView) {
    EditorWindowController* window = open();
    ASSERT_TRUE(window);
    App::EditorViewModel& model = window->viewModel();
    const fs::path voice = temp / "voice.wav";
    std::ofstream(voice, std::ios::binary) << TestSupport::toneWav(60);
    TestSupport::blockOn(App::EditorMediaActions::addAudio(model, voice, 0.0));
    ASSERT_FALSE(model.coordinator()->audio().audioClips().empty()) << model.notices().addClipError().value_or("");
    ASSERT_GT(model.timelineLength(), 50);
    model.timelineView().setZoom(6, std::nullopt);
    model.playback().seek(50);
    model.timelineView().setStart(45);
    model.timelineView().clamp();
    auto settled = [&] {
        return !model.playback().isRebuilding() &&
               model.playback().installedGeneration() == model.playback().latestGeneration();
    };
    ASSERT_TRUE(waitFor(settled, 30'000));

    QTest::keyClick(window->window(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(model.coordinator()->audio().audioClips().empty()) << "Ctrl+Z took the voice clip back";
    ASSERT_TRUE(waitFor(settled, 30'000));
    QTest::qWait(200);
    const App::EditorTimelineViewModel& view = model.timelineView();
    EXPECT_DOUBLE_EQ(view.zoom(), 6) << "the zoom stays";
    const double span = App::TimelineViewport{view.zoom(), view.start(), 0}.span(model.timelineLength());
    const double playhead = model.playback().currentTime();
    EXPECT_TRUE(view.start() <= playhead && playhead <= view.start() + span)
        << "the playhead at " << playhead << " is off the view from " << view.start() << " to " << view.start() + span;
    close(window);
}

// A movie whose codec holds a picture of 16000 × 16000 behind a 320 × 240 header, picked in the open panel for a
// clip: the window's "That couldn't be added" alert says how large it is, nothing of that size is made, and the
// timeline keeps its one clip.
TEST_F(EditorWindowEnv, AClipTooLargeToTakeIsRefusedSayingHowLarge) {
    const fs::path huge = temp / "Huge.mov";
    TestSupport::makeUnderstatedMovie(huge, {TestSupport::UnderstatedMovie::Codec::motionJpeg, 16000, 16000});
    EditorWindowController* window = open();
    ASSERT_TRUE(window);
    window->raise();
    App::EditorViewModel& model = window->viewModel();
    auto* view = window->window()->findChild<App::EditorView*>();
    ASSERT_TRUE(view);
    auto adding = App::EditorMediaActions::addClipFromComputer(model, view);
    QFileDialog* panel = shownPanel();
    ASSERT_TRUE(panel);
    panel->selectFile(QString::fromStdString(huge.string()));
    static_cast<QDialog*>(panel)->accept();
    ASSERT_TRUE(waitFor([&] { return adding.isReady(); }, 60'000));

    const QString said =
        "\u201CHuge.mov\u201D can't be added: its movie is 16000 \u00d7 16000 pixels: Pallimor takes movies "
        "of up to 35.6 million pixels, at most 16384 on a side.";
    EXPECT_EQ(model.notices().addClipError(), said.toStdString());
    QMessageBox* alert = nullptr;
    EXPECT_TRUE(waitFor(
        [&] { return (alert = window->window()->findChild<QMessageBox*>("addClipErrorAlert")) && alert->isVisible(); },
        10'000));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->informativeText(), said);
    EXPECT_EQ(model.coordinator()->clips().clips().size(), 1u);
    alert->reject();
    close(window);
}

// The open panel for a clip and the save panel for an export show modal to the editor window only, and run no event
// loop of their own: the action that shows one returns at once and goes on when it is answered. A panel whose window
// closes under it ends unanswered, and nothing is added.
TEST_F(EditorWindowEnv, ThePanelsShowOverTheWindowAndGoOnAtTheAnswer) {
    EditorWindowController* window = open();
    ASSERT_TRUE(window);
    window->raise();
    App::EditorViewModel& model = window->viewModel();
    auto* view = window->window()->findChild<App::EditorView*>();
    ASSERT_TRUE(view);
    // A panel that ran a loop of its own would hold the call until this answers it.
    QTimer::singleShot(10'000, window->window(), [&] {
        if (QFileDialog* panel = shownPanel()) panel->reject();
    });

    auto adding = App::EditorMediaActions::addClipFromComputer(model, view);
    QFileDialog* panel = shownPanel();
    ASSERT_TRUE(panel) << "the call returned while its panel still shows";
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->parentWidget(), window->window());
    panel->selectFile(QString::fromStdString(files.screenVideo.string()));
    static_cast<QDialog*>(panel)->accept(); // as "Add" does: the panel reads the chosen name
    EXPECT_TRUE(waitFor([&] { return adding.isReady(); }, 60'000));
    EXPECT_EQ(model.coordinator()->clips().clips().size(), 2u) << model.notices().addClipError().value_or("");

    auto exporting = App::EditorExportBindings::actions(model.exportModel(), view);
    exporting.chooseDestinationAndExport();
    // The panel opens once the file it proposes is found, which looks at the disk on the pool.
    EXPECT_TRUE(waitFor([&] { return (panel = shownPanel()) != nullptr; }, 10'000));
    ASSERT_TRUE(panel) << "the save panel shows";
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->parentWidget(), window->window());
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    panel->reject();
    QTest::qWait(100);
    EXPECT_EQ(model.exportModel().phase().kind, App::EditorExportPhase::Kind::idle)
        << "a cancelled panel exports nothing";

    auto again = App::EditorMediaActions::addClipFromComputer(model, view);
    QPointer<QFileDialog> orphan = shownPanel();
    ASSERT_TRUE(orphan);
    close(window);
    EXPECT_TRUE(waitFor([&] { return again.isReady(); }, 30'000)) << "the panel ended with its window";
    EXPECT_FALSE(orphan) << "the panel went with its window";
}

// Where the keyboard's keys go: an open list (a menu, a name's completions) takes them before the focused control.
QWidget* keyboardTarget() {
    return QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
}

// "Upload audio file…" and "Upload from computer…", picked from their menus by keys, show their panel; answered or
// cancelled by keys, the panel leaves the editor the active window with the focus back on the button that opened the
// menu, and Tab goes on from there.
TEST_F(EditorWindowEnv, AFilePanelGivesTheFocusBackToTheButtonThatOpenedIt) {
    EditorWindowController* window = open();
    ASSERT_TRUE(window);
    QWidget* top = window->window();
    ASSERT_TRUE(activate(*top));
    App::EditorViewModel& model = window->viewModel();
    const fs::path voice = temp / "voice.wav";
    std::ofstream(voice, std::ios::binary) << TestSupport::toneWav(2);
    auto added = [&model] {
        return model.coordinator()->clips().clips().size() + model.coordinator()->audio().audioClips().size();
    };
    auto shownPanel = [] { return qobject_cast<QFileDialog*>(QApplication::activeWindow()); };
    const struct {
        const char* button;
        const char* item;
        std::optional<fs::path> chosen; // none: Escape cancels the panel
    } cases[] = {
        {"Add audio", "Upload audio file\u2026", std::nullopt},
        {"Add audio", "Upload audio file\u2026", voice},
        {"Add clip", "Upload from computer\u2026", std::nullopt},
        {"Add clip", "Upload from computer\u2026", files.screenVideo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.chosen ? " answered" : " cancelled"));
        QWidget* opener = nullptr;
        for (auto* button : top->findChildren<QAbstractButton*>())
            if (button->accessibleName() == QString::fromUtf8(c.button) && button->isVisible()) opener = button;
        ASSERT_TRUE(opener);
        opener->setFocus(Qt::TabFocusReason);
        QTest::keyClick(opener, Qt::Key_Space);
        QMenu* menu = nullptr;
        ASSERT_TRUE(waitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 5'000));
        for (int down = 0; down < 8 && !(menu->activeAction() && menu->activeAction()->text() == c.item); ++down)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_TRUE(menu->activeAction());
        ASSERT_EQ(menu->activeAction()->text().toStdString(), c.item);
        QTest::keyClick(menu, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return shownPanel() != nullptr; }, 10'000)) << "the panel shows";
        const size_t before = added();
        QPointer<QFileDialog> panel = shownPanel();
        if (c.chosen) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(c.chosen->string()));
            // The first Return may only close the list of completions the name opened.
            for (int press = 0; press < 3 && panel && panel->isVisible(); ++press) {
                QTest::keyClick(keyboardTarget(), Qt::Key_Return);
                waitFor([&] { return !panel || !panel->isVisible(); }, 2'000);
            }
        } else {
            QTest::keyClick(keyboardTarget(), Qt::Key_Escape);
        }
        EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == top; }, 10'000)) << "the editor is active";
        EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == opener; }, 10'000))
            << "the focus is on " << (QApplication::focusWidget() ? "another control" : "no control");
        if (c.chosen) {
            EXPECT_TRUE(waitFor(
                [&] {
                    return added() == before + 1 && !model.notices().addingClipName() &&
                           !model.notices().addingAudioName();
                },
                60'000))
                << model.notices().addClipError().value_or("");
        }
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), opener) << "Tab goes on";
        EXPECT_TRUE(QApplication::focusWidget() && top->isAncestorOf(QApplication::focusWidget()));
    }
    close(window);
}

// "Save to file", pressed from the keyboard, opens the export panel and keeps the focus; the panel closed from the
// keyboard gives the focus back to it, whichever control in the panel had it: Escape on "Save…" before anything was
// saved, or "Done", where the focus comes once the export asked for on "Save…" has ended. Tab goes on from there.
TEST_F(EditorWindowEnv, TheExportPanelClosedByKeysGivesTheFocusBackToSaveToFile) {
    EditorWindowController* window = open();
    ASSERT_TRUE(window);
    QWidget* top = window->window();
    ASSERT_TRUE(activate(*top));
    auto shownButton = [top](const QString& name) -> QAbstractButton* {
        for (auto* button : top->findChildren<QAbstractButton*>())
            if (button->accessibleName() == name && button->isVisible()) return button;
        return nullptr;
    };
    auto focusedName = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName().toStdString()
                                           : std::string("no control");
    };
    auto press = [](Qt::Key key) { QTest::keyClick(keyboardTarget(), key); };
    const fs::path movie = temp / "exported.mp4";
    const struct {
        const char* what;
        bool exports;
        Qt::Key closes;
    } cases[] = {
        {"Escape before saving", false, Qt::Key_Escape},
        {"Done after an export", true, Qt::Key_Return},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QAbstractButton* saveToFile = shownButton(QStringLiteral("Save to file"));
        ASSERT_TRUE(saveToFile);
        saveToFile->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return shownButton(QStringLiteral("Save\u2026")) != nullptr; }, 10'000));
        EXPECT_EQ(QApplication::focusWidget(), saveToFile) << "opening the panel leaves the focus where it was";
        for (int tab = 0; tab < 30 && focusedName() != "Save\u2026"; ++tab) press(Qt::Key_Tab);
        ASSERT_EQ(focusedName(), "Save\u2026");
        if (c.exports) {
            // As the save panel's answer starts it (the panel itself is another test's).
            App::runDetached(window->viewModel().exportModel().startExport(movie));
            ASSERT_TRUE(waitFor([&] { return focusedName() == "Done"; }, 180'000))
                << "the export ends on Done; the focus is on " << focusedName();
            EXPECT_TRUE(fs::exists(movie));
        }
        press(c.closes);
        EXPECT_TRUE(waitFor([&] { return !shownButton(QStringLiteral("Save\u2026")) && !shownButton("Done"); }, 10'000))
            << "the panel closed";
        EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == saveToFile; }, 10'000))
            << "the focus is on " << focusedName();
        press(Qt::Key_Tab);
        EXPECT_EQ(focusedName(), "Share") << "Tab goes on from Save to file";
    }
    close(window);
}

// This process's playback streams on the sound server: other suites play on the same server meanwhile.
int sinkInputCount() {
    QProcess pactl;
    pactl.start("pactl", {"list", "sink-inputs"});
    if (!pactl.waitForFinished(10'000) || pactl.exitCode() != 0) return -1;
    const QByteArray ours =
        "application.process.id = \"" + QByteArray::number(QCoreApplication::applicationPid()) + '"';
    return int(pactl.readAllStandardOutput().count(ours));
}

// An editor that has played holds its preview's sound output; a closed one gives it back, so a session of editors
// leaves no stream behind on the sound server.
TEST_F(EditorWindowEnv, AClosedEditorGivesItsSoundStreamBack) {
    // A player of an earlier case of this process keeps its output a few seconds after it last played.
    waitFor([] { return sinkInputCount() == 0; }, 20'000);
    const int before = sinkInputCount();
    ASSERT_GE(before, 0) << "pactl reads the sound server";
    for (int round = 0; round < 2; ++round) {
        EditorWindowController* window = open();
        ASSERT_TRUE(window);
        QTest::keyClick(window->window(), Qt::Key_Space);
        EXPECT_TRUE(waitFor([&] { return window->viewModel().playback().currentTime() > 0.5; }, 20'000));
        EXPECT_GT(sinkInputCount(), before) << "the playing editor holds a stream";
        close(window);
        EXPECT_TRUE(waitFor([&] { return sinkInputCount() == before; }, 20'000))
            << "round " << round << ": streams " << sinkInputCount() << ", before " << before;
    }
}

// A desktop without a file manager: the file manager interface is not on the bus and xdg-open fails as it does when
// no program opens folders. Each way to show a file says so.
class RevealWithoutFileManager : public EditorWindowEnv {
protected:
    void SetUp() override {
        EditorWindowEnv::SetUp();
        fs::create_directories(temp / "bin");
        const fs::path opener = temp / "bin" / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << (temp / "asked").string() << "'\nexit 3\n";
        fs::permissions(opener, fs::perms::owner_all);
        path = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString((temp / "bin").string()) + ":" + path);
    }
    void TearDown() override {
        qputenv("PATH", path);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "revealFailed") delete widget;
    }

    static QMessageBox* alertShown() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
        return nullptr;
    }

    QByteArray path;
};

TEST_F(RevealWithoutFileManager, EachRevealSaysNothingShowedTheFileAndWhereItIs) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> reveal;
        fs::path place;
    } cases[] = {
        {"an existing file", App::revealFile, files.screenVideo},
        {"a file no longer there", App::revealFile, temp / "take" / "gone.mp4"},
        {"a folder", App::revealFolder, temp / "take"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        item.reveal(item.place);
        ASSERT_TRUE(waitFor([] { return alertShown() != nullptr; }, 20'000)) << "an alert tells the user";
        QMessageBox* alert = alertShown();
        EXPECT_EQ(alert->text(), "Couldn't open a file manager");
        EXPECT_TRUE(alert->informativeText().endsWith(QString::fromStdString(item.place.string())))
            << alert->informativeText().toStdString();
        delete alert;
    }
    EXPECT_TRUE(fs::exists(temp / "asked")) << "xdg-open was asked";
}

// The finished export's button, found by its name in the panel the editor's bindings drive.
TEST_F(RevealWithoutFileManager, TheExportPanelsRevealButtonSaysSo) {
    EditorWindowController* window = open();
    ASSERT_TRUE(window);
    App::EditorExportPanelState done;
    done.content = App::EditorExportPhase::Kind::done;
    done.savedLine = "Saved";
    done.file = files.screenVideo;
    App::EditorExportPanel panel(
        done, App::EditorExportBindings::actions(window->viewModel().exportModel(), window->window()),
        App::PMPalette::light());
    panel.show();
    QAbstractButton* reveal = nullptr;
    for (auto* button : panel.findChildren<QAbstractButton*>())
        if (button->accessibleName() == "Reveal in file manager") reveal = button;
    ASSERT_TRUE(reveal);
    reveal->click();
    EXPECT_TRUE(waitFor([] { return alertShown() != nullptr; }, 20'000)) << "an alert tells the user";
    close(window);
}

} // namespace
