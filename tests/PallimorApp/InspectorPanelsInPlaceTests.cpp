// The inspector's tab panels change their controls in place while a person edits: a value of the open tab coming
// back as new state keeps every control (the same objects, holding the focus and a press) and shows the new value;
// only a change of the tab's shape makes its controls again.

#include "tests/PallimorApp/EditorViewFixtures.h"

#include "app/Common/AccessibleChoice.h"
#include "app/Common/TogglePill.h"
#include "app/Editor/Inspector/EditorInspector.h"
#include "app/Editor/Inspector/InspectorControls.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using App::EditorInspector;
using App::EditorInspectorState;
using Tab = App::EditorInspectorTab;

namespace {

template <typename Control>
Control* inspectorControl(const QWidget& root, const char* name) {
    auto* control = root.findChild<Control*>(name);
    EXPECT_TRUE(control) << name;
    return control;
}

bool chosen(const QWidget& root, const char* name) {
    auto* choice = dynamic_cast<App::AccessibleChoice*>(inspectorControl<QAbstractButton>(root, name));
    return choice && choice->isAccessibleChosen();
}

bool switchedOn(const QWidget& root, const char* name) {
    auto* pill = inspectorControl<App::TogglePill>(root, name);
    return pill && pill->isOn();
}

double sliderValue(const QWidget& root, const char* name) {
    auto* slider = inspectorControl<App::InspectorSlider>(root, name);
    return slider ? slider->valueInRange() : -1;
}

std::string shownText(const QWidget& root, const char* name) {
    if (auto* label = root.findChild<QLabel*>(name)) return label->text().toStdString();
    if (auto* field = root.findChild<QLineEdit*>(name)) return field->text().toStdString();
    ADD_FAILURE() << name << " not found";
    return {};
}

using HeardAndShown = std::pair<std::string, std::string>;

HeardAndShown heardAndShown(const char* heard, const char* shown) { return {heard, shown}; }

// A slider's row as a reader and a person meet it: the slider's value as read, and the label beside it.
HeardAndShown readAndShown(const QWidget& root, const char* name) {
    auto* slider = inspectorControl<QWidget>(root, name);
    if (!slider) return {};
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(slider);
    auto* label = slider->parentWidget()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    return {reading ? reading->text(QAccessible::Value).toStdString() : std::string(),
            label ? label->text().toStdString() : std::string()};
}

// One tab: a change of its values that leaves its shape, the controls that must outlive it (the first holding the
// focus throughout) and what they show afterwards; then a change of its shape, which makes the controls again.
struct TabEdit {
    Tab tab;
    std::function<void(EditorInspectorState&)> values;
    std::vector<std::string> controls;
    std::function<void(const QWidget&)> shows;
    std::function<void(EditorInspectorState&)> shape;
};

std::vector<TabEdit> tabEdits() {
    constexpr double step = 0.01; // a slider's resolution over its widest range
    const std::string shownBackground = EditorViewFixtures::inspector(Tab::background).background.current;
    return {
        {Tab::zoom,
         [](EditorInspectorState& s) {
             s.zoom.autoZoomsOn = false;
             s.zoom.zoomCount = 1;
             s.zoom.selected->amount = 3.4;
             s.zoom.selected->softness = 0.2;
             s.zoom.selected->followsCursor = false;
         },
         {"zoomAmount", "autoZooms", "zoomSoftness", "followsCursor", "zoomCount", "removeZoom"},
         [](const QWidget& w) {
             EXPECT_FALSE(switchedOn(w, "autoZooms"));
             EXPECT_FALSE(switchedOn(w, "followsCursor"));
             EXPECT_NEAR(sliderValue(w, "zoomAmount"), 3.4, step);
             EXPECT_EQ(readAndShown(w, "zoomAmount"), heardAndShown("3.4×", "Amount  3.4×"))
                 << "its reading and its row's label follow the value";
             EXPECT_NEAR(sliderValue(w, "zoomSoftness"), 0.2, step);
             EXPECT_EQ(shownText(w, "zoomCount"), "1 zoom on the timeline");
         },
         [](EditorInspectorState& s) { s.zoom.selected.reset(); }},
        {Tab::background,
         [](EditorInspectorState& s) { s.background.current = "none"; },
         {"background-none", "background-" + shownBackground},
         [shownBackground](const QWidget& w) {
             EXPECT_TRUE(chosen(w, "background-none"));
             EXPECT_FALSE(chosen(w, ("background-" + shownBackground).c_str()));
         },
         [](EditorInspectorState& s) { s.background.current = "custom"; }},
        {Tab::cursor,
         [](EditorInspectorState& s) {
             s.cursor.style = s.cursor.styles.at(1).id;
             s.cursor.size = 5.5;
         },
         {"cursorSize", "cursorVisible", "cursorStyle-0", "cursorStyle-1"},
         [](const QWidget& w) {
             EXPECT_FALSE(chosen(w, "cursorStyle-0"));
             EXPECT_TRUE(chosen(w, "cursorStyle-1"));
             EXPECT_NEAR(sliderValue(w, "cursorSize"), 5.5, step);
             EXPECT_EQ(readAndShown(w, "cursorSize"), heardAndShown("5.5×", "Size  5.5×"));
         },
         [](EditorInspectorState& s) { s.cursor.visible = false; }},
        {Tab::crop,
         // The centred square of a 16:9 frame.
         [](EditorInspectorState& s) {
             s.crop.rect = {0.21875, 0, 0.5625, 1};
         },
         {"cropAspect-3", "cropPreview", "cropAspect-0", "cropShare"},
         [](const QWidget& w) {
             EXPECT_TRUE(chosen(w, "cropAspect-3"));
             EXPECT_FALSE(chosen(w, "cropAspect-0"));
             EXPECT_EQ(shownText(w, "cropShare"), "Showing 56% × 100% of the frame");
         },
         [](EditorInspectorState& s) { s.crop.hasCrop = false; }},
        {Tab::facecam,
         [](EditorInspectorState& s) {
             s.facecam.shape = "square";
             s.facecam.anchor = "bottom-right";
             s.facecam.sizePercent = 20;
             s.facecam.clip->cameraLayout = Editor::TimelineCameraLayout::fullScreen;
         },
         {"facecamSize", "facecamShape-2", "facecamPlace-top-left", "facecamPlace-bottom-right", "clipCamera-0",
          "clipCamera-1"},
         [](const QWidget& w) {
             EXPECT_TRUE(chosen(w, "facecamShape-2"));
             EXPECT_FALSE(chosen(w, "facecamShape-1"));
             EXPECT_TRUE(chosen(w, "facecamPlace-bottom-right"));
             EXPECT_FALSE(chosen(w, "facecamPlace-top-left"));
             EXPECT_NEAR(sliderValue(w, "facecamSize"), 20, 0.1);
             EXPECT_TRUE(chosen(w, "clipCamera-1"));
             EXPECT_FALSE(chosen(w, "clipCamera-0"));
         },
         [](EditorInspectorState& s) { s.facecam.clip.reset(); }},
        {Tab::sound,
         [](EditorInspectorState& s) {
             s.sound.clip->sound.micVolume = 0.35;
             s.sound.clip->sound.systemMuted = true;
             s.sound.cleanup = Editor::VoiceCleanupJobs::Cleaning{"the recording", 1, 2, 0.8};
         },
         {"micVolume", "micMuted", "systemVolume", "systemMuted", "voiceCleanup", "cleanupStatus", "applySoundToAll"},
         [](const QWidget& w) {
             EXPECT_NEAR(sliderValue(w, "micVolume"), 0.35, step);
             EXPECT_EQ(readAndShown(w, "micVolume"), heardAndShown("35%", "Microphone  35%"));
             EXPECT_TRUE(switchedOn(w, "systemMuted"));
             EXPECT_FALSE(switchedOn(w, "micMuted"));
             EXPECT_TRUE(shownText(w, "cleanupStatus").ends_with("80%")) << shownText(w, "cleanupStatus");
         },
         [](EditorInspectorState& s) {
             s.sound.target = EditorInspectorState::Sound::Target::several;
             s.sound.count = 2;
         }},
        {Tab::captions,
         [](EditorInspectorState& s) {
             s.captions.style = Editor::TimelineCaptionStyle::plain;
             s.captions.blocks.front().words.front().text = "Here is how it works.";
         },
         {"captionText", "captionsOn", "captionStyle-0", "captionStyle-2"},
         [](const QWidget& w) {
             EXPECT_TRUE(chosen(w, "captionStyle-2"));
             EXPECT_FALSE(chosen(w, "captionStyle-0"));
             EXPECT_EQ(shownText(w, "captionText"), "Here is how it works.");
         },
         [](EditorInspectorState& s) { s.captions.blocks.pop_back(); }},
    };
}

std::unique_ptr<EditorInspector> shownInspector(const EditorInspectorState& state) {
    auto inspector = std::make_unique<EditorInspector>(state, App::EditorInspectorActions{}, true,
                                                       App::PMPalette::light(), App::EditorPalette::light());
    inspector->setAttribute(Qt::WA_DontShowOnScreen);
    inspector->resize(EditorInspector::width, 900);
    inspector->show();
    QCoreApplication::processEvents();
    return inspector;
}

} // namespace

TEST(InspectorPanelsInPlace, EachTabKeepsItsControlsForNewValuesAndMakesThemAgainForAnotherShape) {
    for (const TabEdit& edit : tabEdits()) {
        SCOPED_TRACE(EditorInspector::title(edit.tab).toStdString());
        EditorInspectorState state = EditorViewFixtures::inspector(edit.tab);
        auto inspector = shownInspector(state);
        std::vector<QPointer<QWidget>> controls;
        for (const std::string& name : edit.controls)
            controls.emplace_back(inspector->findChild<QWidget*>(QString::fromStdString(name)));
        for (size_t i = 0; i < controls.size(); ++i) ASSERT_TRUE(controls[i]) << edit.controls[i];
        controls.front()->setFocus();
        QPointer<QWidget> panel = inspector->tabPanel();

        edit.values(state);
        inspector->setState(state);
        for (size_t i = 0; i < controls.size(); ++i) {
            EXPECT_TRUE(controls[i]) << edit.controls[i] << " was made anew";
            EXPECT_EQ(inspector->findChild<QWidget*>(QString::fromStdString(edit.controls[i])), controls[i].data())
                << edit.controls[i];
        }
        EXPECT_EQ(inspector->tabPanel(), panel.data());
        EXPECT_EQ(inspector->focusWidget(), controls.front().data()) << "the focus stays";
        if (edit.shows) edit.shows(*inspector);

        // What the kept controls show is what a tab made from the new state shows.
        auto fresh = shownInspector(state);
        if (edit.shows) edit.shows(*fresh);

        state.ready = false;
        inspector->setState(state);
        EXPECT_EQ(inspector->tabPanel(), panel.data()) << "the project no longer editable";
        EXPECT_FALSE(inspector->tabPanel()->isEnabled());

        edit.shape(state);
        inspector->setState(state);
        EXPECT_FALSE(panel) << "another shape makes the tab again";
        for (size_t i = 0; i < controls.size(); ++i) EXPECT_FALSE(controls[i]) << edit.controls[i] << " was kept";
    }
}

// A switch whose press changes its own tab's shape ("Show captions" adds the style and the captions, "Clean up voice"
// a progress line) is made again with the tab, and the focus goes with it: Space, pressed again on the focused
// control, switches it back.
TEST(InspectorPanelsInPlace, ASwitchThatReshapesItsTabKeepsTheFocus) {
    const struct {
        Tab tab;
        const char* name;
        QString reading;
        std::function<void(EditorInspectorState&, bool)> turn;
    } switches[] = {
        {Tab::captions, "captionsOn", QStringLiteral("Show captions"),
         [](EditorInspectorState& s, bool on) { s.captions.on = on; }},
        {Tab::sound, "voiceCleanup", QStringLiteral("Clean up voice"),
         [](EditorInspectorState& s, bool on) {
             s.sound.clip->sound.voiceCleanup = on;
             s.sound.cleanup = on ? Editor::VoiceCleanupJobs::Status(Editor::VoiceCleanupJobs::Checking{})
                                  : Editor::VoiceCleanupJobs::Status(Editor::VoiceCleanupJobs::Off{});
         }},
    };
    for (const auto& each : switches) {
        SCOPED_TRACE(each.name);
        EditorInspectorState state = EditorViewFixtures::inspector(each.tab);
        std::unique_ptr<EditorInspector> inspector;
        App::EditorInspectorActions actions;
        // As in the window, the new state comes back after the press has ended.
        auto turn = [&](bool on) {
            QMetaObject::invokeMethod(
                inspector.get(),
                [&, on] {
                    each.turn(state, on);
                    inspector->setState(state);
                },
                Qt::QueuedConnection);
        };
        actions.setCaptionsOn = turn;
        actions.setClipVoiceCleanup = turn;
        inspector = std::make_unique<EditorInspector>(state, actions, true, App::PMPalette::light(),
                                                      App::EditorPalette::light());
        inspector->setAttribute(Qt::WA_DontShowOnScreen);
        inspector->resize(EditorInspector::width, 900);
        inspector->show();
        inspector->findChild<QWidget*>(each.name)->setFocus(Qt::TabFocusReason);
        for (const bool on : {false, true}) {
            QPointer<QWidget> pressed = inspector->focusWidget();
            ASSERT_TRUE(pressed);
            ASSERT_EQ(pressed->accessibleName(), each.reading);
            QTest::keyClick(pressed, Qt::Key_Space);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !pressed; }, 5'000)) << "the tab was made again";
            EXPECT_EQ(switchedOn(*inspector, each.name), on);
            QWidget* focused = inspector->focusWidget();
            ASSERT_TRUE(focused) << "the focus went with the old tab";
            EXPECT_EQ(focused, inspector->findChild<QWidget*>(each.name));
        }
    }
}

// A volume held by the pointer keeps its place under the hand while other values of its tab (the voice clean-up's
// progress) and its own old value come back, and on release asks for the value it was let go at.
TEST(InspectorPanelsInPlace, ASliderHeldDownOutlivesValuesComingBack) {
    EditorInspectorState state = EditorViewFixtures::inspector(Tab::sound);
    std::vector<double> asked;
    App::EditorInspectorActions actions;
    actions.setClipMicVolume = [&](double volume) { asked.push_back(volume); };
    EditorInspector inspector(state, actions, true, App::PMPalette::light(), App::EditorPalette::light());
    inspector.setAttribute(Qt::WA_DontShowOnScreen);
    inspector.resize(EditorInspector::width, 900);
    inspector.show();
    QCoreApplication::processEvents();
    QPointer<App::InspectorSlider> slider = inspector.findChild<App::InspectorSlider*>("micVolume");
    ASSERT_TRUE(slider);
    const QPointF end(slider->width() - 2, slider->height() / 2.0);
    EditorViewFixtures::drag(*slider, QPointF(4, slider->height() / 2.0), {end}, false);
    ASSERT_TRUE(slider->isSliderDown());
    const int held = slider->sliderPosition();
    ASSERT_GT(held, App::InspectorLayout::steps * 9 / 10);

    for (double progress : {0.5, 0.6}) {
        state.sound.cleanup = Editor::VoiceCleanupJobs::Cleaning{"the recording", 1, 2, progress};
        state.sound.clip->sound.micVolume = progress; // a value the model sends while the drag is on
        inspector.setState(state);
    }
    ASSERT_TRUE(slider) << "the held slider outlived the changes";
    EXPECT_TRUE(slider->isSliderDown());
    EXPECT_EQ(slider->sliderPosition(), held) << "the knob stays under the hand";
    EXPECT_TRUE(asked.empty()) << "a value coming back is not asked for again";

    QMouseEvent release(QEvent::MouseButtonRelease, end, slider->mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &release);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NEAR(asked.back(), slider->valueInRange(), 1e-9);
    EXPECT_GT(asked.back(), 0.9) << "near the loudest, where the hand let go";
}

// A caption being typed keeps its field, the focus and the draft while other values of the tab come back; the field
// takes a new text only when the caption's own text changed, and a finished edit names the caption as it is now.
TEST(InspectorPanelsInPlace, ACaptionBeingTypedKeepsItsDraft) {
    EditorInspectorState state = EditorViewFixtures::inspector(Tab::captions);
    std::vector<std::pair<double, std::string>> edits;
    App::EditorInspectorActions actions;
    actions.editCaption = [&](const Editor::CaptionBlock& block, const std::string& text) {
        edits.emplace_back(block.start, text);
    };
    EditorInspector inspector(state, actions, true, App::PMPalette::light(), App::EditorPalette::light());
    inspector.setAttribute(Qt::WA_DontShowOnScreen);
    inspector.show();
    QPointer<QLineEdit> field = inspector.findChild<QLineEdit*>("captionText");
    ASSERT_TRUE(field);
    field->setFocus();
    field->setText("Here's how it all works.");

    state.captions.style = Editor::TimelineCaptionStyle::outline;
    state.captions.blocks.front().start = 0.5;
    inspector.setState(state);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text().toStdString(), "Here's how it all works.") << "the draft stays";
    EXPECT_EQ(inspector.focusWidget(), field.data());

    emit field->editingFinished();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits.front(), std::make_pair(0.5, std::string("Here's how it all works.")));

    state.captions.blocks.front().words.front().text = "Here's how it all works.";
    inspector.setState(state);
    emit field->editingFinished();
    EXPECT_EQ(edits.size(), 1u) << "the field stands at the caption's text again";
}

// The background tab paints each tile from the swatch its state carries, not from the editor's own table: a tile of a
// name the editor does not know shows its state's colours, and another swatch for it shows the new colours.
TEST(InspectorPanelsInPlace, TheBackgroundTilesPaintTheirStatesSwatches) {
    auto solid = [](double red, double green, double blue) {
        Editor::CoordinatorValues::BackgroundSwatch swatch;
        swatch.stops = {{red, green, blue, 1, 0}, {red, green, blue, 1, 1}};
        swatch.start = {0, 0};
        swatch.end = {1, 1};
        return swatch;
    };
    EditorInspectorState state = EditorViewFixtures::inspector(Tab::background);
    state.background.choices = {{"test-plum", solid(1, 0, 0)}, {"none", std::nullopt}};
    state.background.current = "none";
    auto inspector = shownInspector(state);
    auto middle = [&inspector] {
        auto* tile = inspector->findChild<QWidget*>("background-test-plum");
        return tile ? tile->grab().toImage().pixelColor(tile->width() / 2, tile->height() / 2) : QColor();
    };
    EXPECT_EQ(middle(), QColor(255, 0, 0));

    state.background.choices.front().swatch = solid(0, 0, 1);
    inspector->setState(state);
    EXPECT_EQ(middle(), QColor(0, 0, 255));
}
