// What a screen reader is told as things change, driven by keys as a person drives them and read back from the
// accessibility tree as a reader reads it: the playhead's time follows the playhead; an undone speed change leaves no
// badge to read or reach; the end of an export and a search that matches nothing show as notifications, which a
// reader speaks as they show; each slider's value is the number its row shows, and a volume slider's ends are the
// volumes the saved project keeps; the library's sort menu checks the order the list is in.

#include "Editor/Project/ProjectStore.h"
#include "app/Common/Detached.h"
#include "app/Common/TogglePill.h"
#include "app/Editor/Media/EditorMediaActions.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Sound/VoiceoverPanelController.h"
#include "app/Editor/Timeline/EditorClipActions.h"
#include "app/Editor/Window/EditorWindowController.h"
#include "app/Library/ProjectLibraryFixtures.h"
#include "app/Library/ProjectLibraryView.h"
#include "tests/PallimorApp/EditorViewModelSupport.h"
#include "tests/support/BlockOn.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToneWav.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using App::EditorViewModel;
using App::EditorWindowController;
using EditorViewModelTest::modelDeadlineMs;
namespace fs = std::filesystem;

namespace {

// The objects of the tree under `root` whose name `fits`, as a reader walks it.
std::vector<QAccessibleInterface*> readable(QAccessibleInterface* root, const std::function<bool(const QString&)>& fits,
                                            int depth = 0) {
    std::vector<QAccessibleInterface*> found;
    if (!root || depth > 40) return found;
    if (fits(root->text(QAccessible::Name))) found.push_back(root);
    for (int i = 0; i < root->childCount(); ++i)
        for (QAccessibleInterface* below : readable(root->child(i), fits, depth + 1)) found.push_back(below);
    return found;
}

std::vector<QAccessibleInterface*> readable(QWidget& window, const std::function<bool(const QString&)>& fits) {
    return readable(QAccessible::queryAccessibleInterface(&window), fits);
}

// The fixture's six-second take in an editor window, laid out and shown.
struct OpenEditor {
    EditorViewModelTest::OpenedFixture fixture;
    EditorViewModel& model = *fixture;
    std::unique_ptr<EditorWindowController> controller;
    QWidget* window = nullptr;

    OpenEditor() {
        controller =
            std::make_unique<EditorWindowController>(std::move(fixture.model), "Pallimor \u2014 fixture", [] {});
        controller->raise();
        window = controller->window();
        EXPECT_TRUE(QTest::qWaitFor([this] { return window->isVisible(); }, modelDeadlineMs));
    }

    // Through the window, to whatever has the focus there, as a keyboard's key goes.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
        QCoreApplication::processEvents();
    }
};

} // namespace

// The time beside the play button is one text in the tree, and its name moves with the playhead as the keys move it.
TEST(EditorReader, ThePlayheadsTimeIsReadAndFollowsTheKeys) {
    OpenEditor editor;
    auto times = [&editor] {
        return readable(*editor.window, [](const QString& name) { return name.contains(" / 0:06.0"); });
    };
    ASSERT_EQ(times().size(), 1u);
    QAccessibleInterface* time = times().front();
    EXPECT_EQ(time->text(QAccessible::Name), QStringLiteral("0:00.0 / 0:06.0"));
    EXPECT_EQ(time->role(), QAccessible::StaticText);
    EXPECT_FALSE(time->state().focusable) << "read, not a Tab stop";
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* reads;
    } steps[] = {
        {Qt::Key_Right, Qt::ShiftModifier, "0:01.0 / 0:06.0"},
        {Qt::Key_Right, Qt::ShiftModifier, "0:02.0 / 0:06.0"},
        {Qt::Key_End, Qt::NoModifier, "0:06.0 / 0:06.0"},
        {Qt::Key_Home, Qt::NoModifier, "0:00.0 / 0:06.0"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.reads);
        editor.press(step.key, step.modifiers);
        EXPECT_TRUE(QTest::qWaitFor([&] { return time->text(QAccessible::Name) == step.reads; }, 5000))
            << time->text(QAccessible::Name).toStdString();
    }
}

// "S" gives the clip under the playhead its next speed and a badge a reader finds and Tab reaches; undone, the clip
// is back at normal speed and nothing in the tree reads as its badge.
TEST(EditorReader, AnUndoneSpeedLeavesNoBadgeInTheTree) {
    OpenEditor editor;
    editor.press(Qt::Key_Right, Qt::ShiftModifier);
    auto badges = [&editor] {
        return readable(*editor.window, [](const QString& name) { return name.startsWith("Clip 1 speed"); });
    };
    ASSERT_TRUE(badges().empty());
    editor.press(Qt::Key_S);
    ASSERT_TRUE(QTest::qWaitFor([&] { return badges().size() == 1; }, 5000));
    EXPECT_EQ(badges().front()->text(QAccessible::Name), QString("Clip 1 speed 1.25\u00D7"));
    EXPECT_TRUE(badges().front()->state().focusable);

    editor.press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return badges().empty(); }, 5000)) << "a badge is left, shown or hidden";
    EXPECT_EQ(editor.model.coordinator()->clips().clipSpeed(1.0), 1.0) << "the speed was undone";
}

// A notification a reader finds in the tree, showing, with a name that starts so.
std::vector<QAccessibleInterface*> shownNotifications(QWidget& root, const QString& nameStart) {
    std::vector<QAccessibleInterface*> shown;
    for (QAccessibleInterface* found : readable(root, [&](const QString& name) { return name.startsWith(nameStart); }))
        if (found->role() == QAccessible::Notification && !found->state().invisible) shown.push_back(found);
    return shown;
}

// The line that ends an export is a notification named for what happened, saved or failed.
TEST(EditorReader, TheEndOfAnExportIsANotification) {
    TestSupport::TempDir temp;
    fs::create_directories(temp / "exports");
    const struct {
        const char* what;
        fs::path file;
        const char* says; // the start of the notification's name
    } cases[] = {
        {"saved", temp / "exports" / "take.mp4", "Saved Source: take.mp4"},
        {"failed", temp / "no such folder" / "take.mp4", "Export failed: "},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        OpenEditor editor;
        App::EditorExportModel& exporting = editor.model.exportModel();
        exporting.openExportPanel();
        App::runDetached(exporting.startExport(item.file));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !exporting.isExporting(); }, 120'000));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return shownNotifications(*editor.window, QString::fromUtf8(item.says)).size() == 1; }, 5000))
            << "phase " << int(exporting.phase().kind) << ": " << exporting.phase().message;
    }
}

// Typing a search that leaves no project shows the "No projects match" line as a notification named as the line
// reads; clearing the search takes it away.
TEST(LibraryReader, ASearchThatMatchesNothingIsANotification) {
    using namespace App;
    std::unique_ptr<ProjectLibraryView> view;
    auto searched = [](const std::string& search) {
        return ProjectLibraryViewState::make(ProjectLibraryFixtures::entries(), search, ProjectLibraryFixtures::now(),
                                             std::nullopt, LibrarySort::newestFirst);
    };
    auto actions = ProjectLibraryActions::none();
    actions.setSearch = [&view, &searched](const std::string& text) { view->setState(searched(text)); };
    view = std::make_unique<ProjectLibraryView>(searched(""), actions, true, ColorScheme::light);
    view->resize(940, 640);
    view->show();
    auto* search = view->findChild<QLineEdit*>();
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, "quarterly");
    const auto shown = shownNotifications(*view, QStringLiteral("No projects match"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front()->text(QAccessible::Name), QStringLiteral("No projects match \u201Cquarterly\u201D"));

    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_TRUE(shownNotifications(*view, QStringLiteral("No projects match")).empty()) << "no search, no line";
}

namespace {

// What the row of `slider` writes as its number: the part of its label after the name ("100%" of "Microphone  100%"),
// or the whole of the label beside the voiceover's slider; none for a row without a number.
std::optional<QString> numberShownBeside(const QAbstractSlider& slider) {
    if (slider.objectName() == "voiceoverVolume") {
        const auto* shown = slider.window()->findChild<QLabel*>("voiceoverVolumeNumber");
        return shown != nullptr ? std::optional(shown->text()) : std::nullopt;
    }
    const auto* label = slider.parentWidget()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    const QString separator = QStringLiteral("  ");
    if (label == nullptr || !label->text().contains(separator)) return std::nullopt;
    return label->text().section(separator, 1);
}

// The number a reading or a row's text starts with ("2.0" of "2.0×").
double leadingNumber(const QString& text) { return text.left(text.indexOf(QRegularExpression("[^0-9.]"))).toDouble(); }

// Where the knob of a row without a number stands along the track, in percent.
QString placeAlongTrack(const QAbstractSlider& slider) {
    const double fraction = double(slider.value() - slider.minimum()) / (slider.maximum() - slider.minimum());
    return QString::number(std::lround(fraction * 100)) + QStringLiteral("%");
}

QAbstractSlider* sliderNamed(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        for (auto* slider : window->findChildren<QAbstractSlider*>(name))
            if (slider->isVisible()) return slider;
    return nullptr;
}

} // namespace

// Each slider of the editor, reached where a person finds it and moved by its keys, reads the number its row shows
// ("100%" beside "Microphone", "89" beside "Input volume"), its value that number in the row's unit, and its name the
// row's name alone; a slider whose row shows no number reads where its knob stands along the track, in percent.
TEST(EditorReaderEnv, EachSliderReadsTheNumberItsRowShows) {
    using App::EditorInspectorTab;
    OpenEditor editor;
    EditorViewModel& model = editor.model;
    const auto onTab = [&model](EditorInspectorTab tab) {
        return [&model, tab] {
            if (tab == EditorInspectorTab::sound) App::EditorClipActions::selectClip(model, 0);
            if (tab == EditorInspectorTab::zoom) {
                auto pills = model.coordinator()->zooms().zoomPills();
                ASSERT_FALSE(pills.empty()) << "the fixture has automatic zooms";
                App::EditorClipActions::selectZoom(model, pills.front().id);
            }
            model.setActiveTab(tab);
        };
    };
    const struct Case {
        const char* slider;
        const char* name;
        std::function<void()> show;
        bool showsNumber;
    } cases[] = {
        {"micVolume", "Microphone", onTab(EditorInspectorTab::sound), true},
        {"systemVolume", "System audio", onTab(EditorInspectorTab::sound), true},
        {"cursorSize", "Size",
         [&] {
             onTab(EditorInspectorTab::cursor)();
             // The size shows with the cursor: its switch turns it on as a press does.
             auto* shows = editor.window->findChild<App::TogglePill*>("cursorVisible");
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] { return (shows = editor.window->findChild<App::TogglePill*>("cursorVisible")) != nullptr; }));
             if (shows->isOn()) return;
             shows->setFocus(Qt::TabFocusReason);
             QTest::keyClick(shows, Qt::Key_Space);
         },
         true},
        {"zoomAmount", "Amount", onTab(EditorInspectorTab::zoom), true},
        {"voiceoverVolume", "Input volume", [&editor] { editor.controller->showVoiceover(); }, true},
        {"zoomSoftness", "Softness", onTab(EditorInspectorTab::zoom), true},
        {"facecamSize", "Size", onTab(EditorInspectorTab::facecam), false},
        {"timelineZoomSlider", "Timeline zoom", [] {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        c.show();
        QAbstractSlider* slider = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (slider = sliderNamed(c.slider)) != nullptr; }, 10'000));
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(slider);
        ASSERT_TRUE(reading);
        ASSERT_TRUE(reading->valueInterface()) << "read as a value";
        EXPECT_EQ(reading->role(), QAccessible::Slider);
        EXPECT_EQ(reading->text(QAccessible::Name), QString::fromUtf8(c.name));
        const auto expected = [&] { return c.showsNumber ? numberShownBeside(*slider) : placeAlongTrack(*slider); };
        const auto heard = [&] {
            const QString text = reading->text(QAccessible::Value);
            EXPECT_EQ(reading->valueInterface()->currentValue().toDouble(), leadingNumber(text)) << text.toStdString();
            return text;
        };
        ASSERT_TRUE(expected().has_value()) << "the row writes a number";
        EXPECT_EQ(heard(), *expected());
        const QString before = *expected();
        // The keys move the knob; the row's number follows once the edit has come back to the window.
        slider->activateWindow();
        slider->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return slider->hasFocus(); })) << "a person clicked into its window";
        QTest::keyClick(slider, Qt::Key_PageDown);
        QTest::keyClick(slider, Qt::Key_Right);
        EXPECT_TRUE(QTest::qWaitFor([&] { return expected() != before; }, 10'000)) << "the keys moved it";
        EXPECT_TRUE(QTest::qWaitFor([&] { return reading->text(QAccessible::Value) == expected(); }, 10'000));
        EXPECT_EQ(heard(), *expected());
        // A reader that sets the value moves the knob as the keys do, and the row follows.
        reading->valueInterface()->setCurrentValue(leadingNumber(before));
        EXPECT_TRUE(QTest::qWaitFor([&] { return expected() == before; }, 10'000))
            << "set back to " << before.toStdString();
        EXPECT_EQ(heard(), before);
    }
}

// Each volume slider of the Sound tab runs over the volumes the project keeps: moved by its keys to each end and
// between, its knob, its row's number, what a reader hears and the volume the saved project holds are the same
// percentage after every key. End at full volume stays at full volume: the knob has no room past what plays.
TEST(EditorReaderEnv, EachVolumeSliderRunsOverTheVolumesTheProjectKeeps) {
    TestSupport::TempDir temp;
    OpenEditor editor;
    EditorViewModel& model = editor.model;
    const std::string id = EditorViewModelTest::saveInStore(model, temp / "projects", std::chrono::milliseconds(50));
    const Editor::ProjectStore store(temp / "projects");
    const fs::path voice = temp / "voice.wav";
    std::ofstream(voice, std::ios::binary) << TestSupport::toneWav(2);
    TestSupport::blockOn(App::EditorMediaActions::addAudio(model, voice, 0.0));
    ASSERT_EQ(model.coordinator()->audio().audioClips().size(), 1u) << model.notices().addClipError().value_or("");
    const QUuid voiceClip = model.coordinator()->audio().audioClips().front().id;

    using Saved = Editor::TimelineEditSnapshot;
    const auto recordingSound = [](const Saved& saved) {
        const auto clips = saved.clips(6);
        return clips.empty() ? Editor::TimelineRecordingSound{}
                             : clips.front().sound.value_or(Editor::TimelineRecordingSound{});
    };
    const struct Case {
        const char* slider;
        std::function<void()> select;
        std::function<double(const Saved&)> saved;
    } cases[] = {
        {"micVolume", [&model] { App::EditorClipActions::selectClip(model, 0); },
         [&](const Saved& s) { return recordingSound(s).micVolume; }},
        {"systemVolume", [&model] { App::EditorClipActions::selectClip(model, 0); },
         [&](const Saved& s) { return recordingSound(s).systemVolume; }},
        {"audioVolume", [&] { App::EditorClipActions::selectAudioClip(model, voiceClip, std::nullopt); },
         [](const Saved& s) { return s.audioClips.empty() ? -1.0 : s.audioClips.front().volume; }},
    };
    const struct Step {
        Qt::Key key;
        int percent; // where every reading of the volume stands after the key
    } steps[] = {{Qt::Key_End, 100}, {Qt::Key_Left, 99}, {Qt::Key_Home, 0}, {Qt::Key_PageUp, 10}, {Qt::Key_End, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        c.select();
        model.setActiveTab(App::EditorInspectorTab::sound);
        QAbstractSlider* slider = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (slider = sliderNamed(c.slider)) != nullptr; }, 10'000));
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(slider);
        ASSERT_TRUE(reading && reading->valueInterface());
        slider->activateWindow();
        slider->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return slider->hasFocus(); })) << "a person clicked into its window";
        for (const Step& step : steps) {
            SCOPED_TRACE(step.percent);
            QTest::keyClick(slider, step.key);
            const QString number = QString::number(step.percent) + QStringLiteral("%");
            EXPECT_TRUE(QTest::qWaitFor([&] { return numberShownBeside(*slider) == number; }, 10'000))
                << "the row shows " << numberShownBeside(*slider).value_or("nothing").toStdString();
            EXPECT_EQ(placeAlongTrack(*slider), number) << "the knob";
            EXPECT_EQ(reading->text(QAccessible::Value), number) << "what a reader hears";
            EXPECT_EQ(reading->valueInterface()->currentValue().toDouble(), step.percent);
            ASSERT_TRUE(TestSupport::blockOn(model.autosave()->flush()));
            const auto saved = store.editorState(id);
            ASSERT_TRUE(saved);
            EXPECT_NEAR(c.saved(saved->timelineEdits) * 100, step.percent, 1e-6) << "the saved project";
        }
    }
}

// The sort menu, opened from its button by the keyboard, reads as one choice among orders: the order the list is in
// is checked, the other is not; one picked by the keys is the checked one when the menu opens again.
TEST(LibraryReader, TheSortMenuChecksTheOrderTheListIsIn) {
    using namespace App;
    std::unique_ptr<ProjectLibraryView> view;
    auto sorted = [](LibrarySort sort) {
        return ProjectLibraryViewState::make(ProjectLibraryFixtures::entries(), "", ProjectLibraryFixtures::now(),
                                             std::nullopt, sort);
    };
    auto actions = ProjectLibraryActions::none();
    actions.setSort = [&view, &sorted](LibrarySort sort) { view->setState(sorted(sort)); };
    view = std::make_unique<ProjectLibraryView>(sorted(LibrarySort::newestFirst), actions, true, ColorScheme::light);
    view->resize(940, 640);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // The menu's items as a reader walks the open menu: name, and whether checkable and checked.
    auto openMenu = [&view]() -> QMenu* {
        auto* button = view->findChild<QAbstractButton*>("sortButton");
        if (button == nullptr) return nullptr;
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        QMenu* menu = nullptr;
        const bool opened =
            QTest::qWaitFor([&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); });
        return opened ? menu : nullptr;
    };
    auto items = [](QMenu& menu) {
        std::vector<std::tuple<std::string, bool, bool>> read;
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(&menu);
        for (int i = 0; reading && i < reading->childCount(); ++i) {
            QAccessibleInterface* item = reading->child(i);
            read.emplace_back(item->text(QAccessible::Name).toStdString(), item->state().checkable,
                              item->state().checked);
        }
        return read;
    };
    using Read = std::vector<std::tuple<std::string, bool, bool>>;
    const struct {
        const char* pick; // picked by the keys from the open menu
        Read before;
    } steps[] = {
        {"Oldest first", {{"Newest first", true, true}, {"Oldest first", true, false}}},
        {"Newest first", {{"Newest first", true, false}, {"Oldest first", true, true}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pick);
        QMenu* menu = openMenu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(items(*menu), step.before);
        for (int down = 0; down < 3 && !(menu->activeAction() && menu->activeAction()->text() == step.pick); ++down)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_TRUE(menu->activeAction());
        QTest::keyClick(menu, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    }
    QMenu* menu = openMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(items(*menu), steps[0].before) << "back to the newest first";
    menu->close();
}
