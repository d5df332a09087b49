// The voiceover panel open over the editor window, with the test environment's sound server: the input volume
// kept within 0 … 100, a plugged-in microphone restarting the input, the countdown cancelled by the record button,
// Space or Escape, and the window's keys held back while a take counts in or records (Ctrl+Z must not undo an edit
// under a take) — then Space stopping a take that records, which lands on the voice row, the focus staying on the
// record button; what the record button and the hint say Space does while a take counts in and while it records; and a
// take's captions.

#include "tests/PallimorApp/EditorViewModelSupport.h"

#include "app/Editor/Sound/VoiceoverPanelController.h"
#include "app/Editor/Sound/VoiceoverSession.h"
#include "app/Editor/Timeline/EditorClipActions.h"
#include "app/Editor/Window/EditorWindowController.h"

#include "tests/support/PulseTestSource.h"

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using App::EditorViewModel;
using App::VoiceoverMicChain;
using App::VoiceoverSession;
using App::VoiceoverTakeRun;
using EditorViewModelTest::modelDeadlineMs;
using TestSupport::pumpUntil;

TEST(EditorVoiceoverEnv, TheSessionsVolumeDevicesCountdownAndKeysWhileThePanelIsOpen) {
    using Kind = App::VoiceoverPhase::Kind;
    EditorViewModelTest::OpenedFixture fixture;
    EditorViewModel& model = *fixture.model;
    // An edit to undo: the automatic zooms set aside.
    const int zoomsBefore = model.coordinator()->zooms().zoomRegionCount();
    App::EditorClipActions::setAutoZoomsOn(model, false);
    ASSERT_TRUE(pumpUntil([&] { return !model.playback().isRebuilding(); }, modelDeadlineMs));
    const int zoomsEdited = model.coordinator()->zooms().zoomRegionCount();
    ASSERT_NE(zoomsEdited, zoomsBefore) << "the fixture has automatic zooms to set aside";

    App::EditorWindowController controller(std::move(fixture.model), "Pallimor \u2014 take", [] {});
    controller.showVoiceover();
    ASSERT_TRUE(controller.voiceover());
    VoiceoverSession& session = controller.voiceover()->session();
    VoiceoverMicChain& microphone = session.micChain();
    VoiceoverTakeRun& take = session.takeRun();
    ASSERT_TRUE(pumpUntil([&] { return microphone.hasInput(); }, modelDeadlineMs)) << "the microphone input runs";

    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto [asked, kept] : {std::pair{150.0, 100.0}, {-5.0, 0.0}, {42.0, 42.0}, {nan, 42.0}}) {
        microphone.setInputVolume(asked);
        EXPECT_EQ(microphone.settings().inputVolume, kept) << "asked " << asked;
    }

    // A microphone plugged in: the input restarts, and the new device is offered. Tests beside this one plug and
    // unplug microphones of their own on the same sound server, so the list is searched for this one by its id
    // rather than counted.
    QSignalSpy restarted(&microphone, &VoiceoverMicChain::micChainIdle);
    TestSupport::PulseTestSource plugged;
    auto offered = [&] {
        const auto& devices = session.micList().devices();
        return std::any_of(devices.begin(), devices.end(),
                           [&](const auto& device) { return device.id == plugged.id(); });
    };
    ASSERT_TRUE(pumpUntil([&] { return offered() && restarted.count() > 0; }, modelDeadlineMs))
        << "offered " << offered() << ", restarts " << restarted.count();
    ASSERT_TRUE(pumpUntil([&] { return microphone.hasInput(); }, modelDeadlineMs)) << "the input runs again";

    QWidget* inWindow = controller.window()->findChild<QWidget*>("editorTimeline");
    ASSERT_TRUE(inWindow);
    auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(inWindow, &event);
    };
    struct Cancel {
        const char* name;
        std::function<void()> cancel;
    };
    const std::vector<Cancel> cancels{
        {"the record button", [&] { take.recordButton(); }},
        {"Space", [&] { press(Qt::Key_Space); }},
        {"Escape", [&] { press(Qt::Key_Escape); }},
    };
    for (const Cancel& each : cancels) {
        SCOPED_TRACE(each.name);
        take.recordButton();
        ASSERT_EQ(take.phase().kind, Kind::countdown);
        EXPECT_TRUE(model.isVoiceoverLocked());
        press(Qt::Key_Z, Qt::ControlModifier);
        press(Qt::Key_Home);
        EXPECT_EQ(model.coordinator()->zooms().zoomRegionCount(), zoomsEdited) << "Ctrl+Z under a take undoes nothing";
        EXPECT_EQ(take.phase().kind, Kind::countdown) << "other keys leave the countdown running";
        each.cancel();
        EXPECT_EQ(take.phase().kind, Kind::idle);
        EXPECT_FALSE(model.isVoiceoverLocked());
        EXPECT_EQ(take.status(), "Not started");
    }

    // Counted in, recording, then Space: the take is saved onto the voice row.
    QSignalSpy finished(&take, &VoiceoverTakeRun::takeFinished);
    take.recordButton();
    ASSERT_TRUE(pumpUntil([&] { return take.phase().kind == Kind::recording; }, modelDeadlineMs));
    ASSERT_TRUE(pumpUntil([&] { return model.liveTake() && model.liveTake()->duration > 0.3; }, modelDeadlineMs));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(model.coordinator()->zooms().zoomRegionCount(), zoomsEdited) << "Ctrl+Z while recording undoes nothing";
    press(Qt::Key_Space);
    ASSERT_TRUE(pumpUntil([&] { return finished.count() > 0 && take.phase().kind == Kind::idle; }, modelDeadlineMs));
    ASSERT_TRUE(pumpUntil([&] { return model.showsVoiceRow(); }, modelDeadlineMs)) << "the take is on the voice row";

    // With no take under way the window's keys are the editor's again: Ctrl+Z takes the take back.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(pumpUntil([&] { return !model.showsVoiceRow(); }, modelDeadlineMs));
}

TEST(EditorVoiceoverEnv, ThePanelsVolumeStepsByKeysWithARingAndEscapeOrCtrlWCloseIt) {
    using Kind = App::VoiceoverPhase::Kind;
    EditorViewModelTest::OpenedFixture fixture;
    App::EditorWindowController controller(std::move(fixture.model), "Pallimor \u2014 take", [] {});
    controller.showVoiceover();
    ASSERT_TRUE(controller.voiceover());
    QWidget* panel = controller.voiceover()->panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    VoiceoverTakeRun& take = controller.voiceover()->session().takeRun();

    auto* slider = panel->findChild<QAbstractSlider*>("voiceoverVolume");
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->accessibleName(), "Input volume");
    slider->setValue(500);
    const QImage unfocused = slider->grab().toImage();
    panel->activateWindow();
    slider->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(slider->hasFocus());
    EXPECT_NE(slider->grab().toImage(), unfocused) << "a focused slider draws its ring";
    const struct {
        Qt::Key key;
        int value;
    } steps[] = {{Qt::Key_Right, 510}, {Qt::Key_Left, 500}, {Qt::Key_PageUp, 600}, {Qt::Key_PageDown, 500}};
    for (const auto& step : steps) {
        QTest::keyClick(slider, step.key);
        EXPECT_EQ(slider->value(), step.value) << "key " << step.key;
    }

    // Escape while a take counts in cancels the count as the editor's Escape does, and leaves the panel; between
    // takes it closes the panel, as Ctrl+W does at any time.
    ASSERT_TRUE(pumpUntil([&] { return controller.voiceover()->session().micChain().hasInput(); }, modelDeadlineMs));
    take.recordButton();
    ASSERT_EQ(take.phase().kind, Kind::countdown);
    QTest::keyClick(slider, Qt::Key_Escape);
    EXPECT_TRUE(panel->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return take.phase().kind == Kind::idle; }, modelDeadlineMs));
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } closers[] = {{"Escape", Qt::Key_Escape, Qt::NoModifier}, {"Ctrl+W", Qt::Key_W, Qt::ControlModifier}};
    for (const auto& closer : closers) {
        SCOPED_TRACE(closer.name);
        controller.showVoiceover();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        slider->setFocus(Qt::TabFocusReason);
        QTest::keyClick(slider, closer.key, closer.modifiers);
        EXPECT_TRUE(pumpUntil([&] { return !panel->isVisible(); }, modelDeadlineMs));
    }
}

// The voiceover panel opened over an editor window on the fixture, as a person finds it.
struct OpenedPanel {
    EditorViewModelTest::OpenedFixture fixture;
    EditorViewModel& model = *fixture.model;
    App::EditorWindowController controller{std::move(fixture.model), "Pallimor \u2014 take", [] {}};
    QWidget* panel = nullptr;
    QWidget* record = nullptr;

    VoiceoverTakeRun& take() { return controller.voiceover()->session().takeRun(); }
    bool hasInput() { return controller.voiceover()->session().micChain().hasInput(); }
    // Opens it: true once it shows with its input running and the focus on its record button.
    bool open() {
        controller.showVoiceover();
        panel = controller.voiceover()->panel();
        if (!QTest::qWaitForWindowExposed(panel) || !pumpUntil([&] { return hasInput(); }, modelDeadlineMs))
            return false;
        record = panel->findChild<QWidget*>("voiceoverRecord");
        return record && panel->focusWidget() == record;
    }
};

// Space on the record button counts a take in and records it, and Space stops it: the focus stays on the button while
// the take is saved and after, so Space then counts the next take in.
TEST(EditorVoiceoverEnv, StoppingATakeLeavesTheFocusOnTheRecordButton) {
    using Kind = App::VoiceoverPhase::Kind;
    OpenedPanel opened;
    ASSERT_TRUE(opened.open()) << "the panel opens on its record button";
    EditorViewModel& model = opened.model;
    QWidget* panel = opened.panel;
    QWidget* record = opened.record;
    VoiceoverTakeRun& take = opened.take();
    auto space = [&panel] { QTest::keyClick(panel->focusWidget(), Qt::Key_Space); };
    auto focusedName = [&panel] {
        return panel->focusWidget() ? panel->focusWidget()->objectName().toStdString() : std::string("nothing");
    };

    QSignalSpy finished(&take, &VoiceoverTakeRun::takeFinished);
    space();
    ASSERT_TRUE(pumpUntil([&] { return take.phase().kind == Kind::recording; }, modelDeadlineMs));
    ASSERT_TRUE(pumpUntil([&] { return model.liveTake() && model.liveTake()->duration > 0.5; }, modelDeadlineMs));
    space();
    bool leftDuringSave = false;
    ASSERT_TRUE(pumpUntil(
        [&] {
            leftDuringSave = leftDuringSave || panel->focusWidget() != record;
            return finished.count() > 0 && take.phase().kind == Kind::idle;
        },
        modelDeadlineMs));
    EXPECT_FALSE(leftDuringSave) << "the focus left the button while the take was saved";
    EXPECT_EQ(focusedName(), "voiceoverRecord");
    ASSERT_TRUE(pumpUntil([&] { return opened.hasInput(); }, modelDeadlineMs));
    space();
    EXPECT_EQ(take.phase().kind, Kind::countdown) << "Space counts the next take in";
    space();
    EXPECT_EQ(take.phase().kind, Kind::idle) << "and Space again cancels the count";
}

// The record button and the panel's hint say what Space does at that moment: while the take counts in, Space cancels
// it and nothing is recorded; once it records, Space stops it and the take is kept.
TEST(EditorVoiceoverEnv, TheRecordButtonAndTheHintSayWhatSpaceDoesNow) {
    using Kind = App::VoiceoverPhase::Kind;
    OpenedPanel opened;
    ASSERT_TRUE(opened.open());
    EditorViewModel& model = opened.model;
    QWidget* panel = opened.panel;
    QWidget* record = opened.record;
    VoiceoverTakeRun& take = opened.take();
    auto* hint = panel->findChild<QLabel*>("voiceoverFootnote");
    ASSERT_TRUE(hint);
    const struct {
        Kind phase;
        const char* button;
        const char* hint;
        const char* afterSpace;
        bool kept;
    } phases[] = {
        {Kind::countdown, "Cancel the take", "Space or Esc cancels the take.", "Not started", false},
        {Kind::recording, "Stop and keep the take", "Space or Esc stops. The take is kept.", "Saved as ", true},
    };
    for (const auto& each : phases) {
        SCOPED_TRACE(each.button);
        QTest::keyClick(panel->focusWidget(), Qt::Key_Space);
        ASSERT_TRUE(pumpUntil([&] { return take.phase().kind == each.phase; }, modelDeadlineMs));
        if (each.kept) {
            ASSERT_TRUE(
                pumpUntil([&] { return model.liveTake() && model.liveTake()->duration > 0.5; }, modelDeadlineMs));
        }
        EXPECT_EQ(record->accessibleName().toStdString(), each.button);
        EXPECT_EQ(record->toolTip().toStdString(), each.button);
        EXPECT_EQ(hint->text().toStdString(), each.hint);
        QTest::keyClick(panel->focusWidget(), Qt::Key_Space);
        ASSERT_TRUE(pumpUntil([&] { return take.phase().kind == Kind::idle; }, modelDeadlineMs));
        EXPECT_TRUE(take.status().starts_with(each.afterSpace)) << take.status();
        if (each.kept) {
            EXPECT_TRUE(pumpUntil([&] { return model.showsVoiceRow(); }, modelDeadlineMs)) << "the take was kept";
        } else {
            EXPECT_FALSE(model.showsVoiceRow()) << "nothing was recorded";
        }
        EXPECT_EQ(record->accessibleName().toStdString(), "Record a voiceover from the playhead");
        ASSERT_TRUE(pumpUntil([&] { return opened.hasInput(); }, modelDeadlineMs));
    }
}

// With captions on, a take recorded by keys and its panel closed: its captions are made without another edit, and an
// export asked for then goes on to its file.
TEST(EditorVoiceoverEnv, ATakeRecordedByKeysIsCaptionedAndTheExportGoesOn) {
    using Kind = App::VoiceoverPhase::Kind;
    EditorViewModelTest::OpenedFixture fixture;
    TestSupport::TempDir projects;
    EditorViewModelTest::saveWithCaptions(*fixture.model, projects.path());
    EditorViewModel& model = *fixture.model;
    Editor::CaptionJobs& captions = model.captionJobs();
    ASSERT_TRUE(pumpUntil([&] { return !captions.isRunning(); }, modelDeadlineMs));

    App::EditorWindowController controller(std::move(fixture.model), "Pallimor \u2014 take", [] {});
    controller.showVoiceover();
    QWidget* panel = controller.voiceover()->panel();
    VoiceoverTakeRun& take = controller.voiceover()->session().takeRun();
    ASSERT_TRUE(pumpUntil([&] { return controller.voiceover()->session().micChain().hasInput(); }, modelDeadlineMs));
    auto press = [&](int key) {
        ASSERT_TRUE(panel->focusWidget());
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(panel->focusWidget(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(panel->focusWidget(), &up);
    };
    QSignalSpy finished(&take, &VoiceoverTakeRun::takeFinished);
    press(Qt::Key_Space);
    ASSERT_TRUE(pumpUntil([&] { return take.phase().kind == Kind::recording; }, modelDeadlineMs));
    ASSERT_TRUE(pumpUntil([&] { return model.liveTake() && model.liveTake()->duration > 1; }, modelDeadlineMs));
    press(Qt::Key_Space);
    ASSERT_TRUE(pumpUntil([&] { return finished.count() > 0 && take.phase().kind == Kind::idle; }, modelDeadlineMs));
    QTest::keyClick(panel->focusWidget(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return !panel->isVisible(); }, modelDeadlineMs)) << "Ctrl+W closes the panel";
    ASSERT_TRUE(model.showsVoiceRow()) << "the take was not saved";

    // Its marker goes with the save; its captions follow.
    const auto folder = model.coordinator()->timeline().recording()->screenVideo.parent_path();
    auto markerLeft = [&] {
        for (const auto& file : std::filesystem::directory_iterator(folder))
            if (file.path().string().ends_with(".take.json")) return true;
        return false;
    };
    ASSERT_TRUE(pumpUntil([&] { return !markerLeft() && !captions.isRunning(); }, modelDeadlineMs));
    EXPECT_EQ(captions.status().kind, Editor::CaptionJobs::Status::Kind::ready) << captions.status().message;
    const auto movie = projects.path() / "export.mp4";
    auto exporting = model.coordinatorOutsideWindow()->exporter().exportMP4(movie, Editor::EditorExportQuality::p720,
                                                                            false, [](double) {});
    EXPECT_NO_THROW(TestSupport::blockOn(std::move(exporting)));
    EXPECT_TRUE(std::filesystem::exists(movie));
}
