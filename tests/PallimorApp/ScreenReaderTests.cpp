// What a screen reader finds in the windows' accessibility trees: switches and choices that say what they are and
// whether they are on, tabs that show their page when pressed through the reader, and a menu that closes once an
// item was pressed through it. Read through each widget's QAccessibleInterface, as the AT-SPI bridge reads it.

#include "Editor/Coordinator/EditorClips.h"
#include "app/Common/Preferences.h"
#include "app/Editor/Common/EditorMenus.h"
#include "app/Editor/Inspector/CaptionsPanel.h"
#include "app/Editor/Inspector/CropPanel.h"
#include "app/Editor/Inspector/ZoomPanel.h"
#include "app/Popover/PopoverStateFixtures.h"
#include "app/Popover/PopoverView.h"
#include "app/Settings/SettingsView.h"
#include "tests/PallimorApp/InPlaceSupport.h"
#include "tests/support/TempDir.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace App;

namespace {

using Log = std::vector<std::string>;

QAccessibleInterface* readerView(QWidget* control) { return QAccessible::queryAccessibleInterface(control); }

// Presses `control` through its first accessible action, as a reader's "activate" does, and lets the press land.
void pressThroughReader(QWidget* control, const std::function<bool()>& landed) {
    QAccessibleInterface* node = readerView(control);
    ASSERT_NE(node->actionInterface(), nullptr);
    QStringList actions = node->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty());
    node->actionInterface()->doAction(actions.first());
    EXPECT_TRUE(QTest::qWaitFor(landed, 3000));
}

// A window's root, shown off screen, and what its controls asked for; `keep` is what the root needs and outlives it.
struct Subject {
    std::shared_ptr<void> keep;
    std::unique_ptr<QWidget> root;
    std::shared_ptr<Log> log = std::make_shared<Log>();
};

Subject popover(PopoverViewState state) {
    Subject made;
    PopoverActions actions;
    auto log = made.log;
    actions.selectMode = [log](SourceMode mode) { log->push_back("mode " + SourceModes::rawValue(mode)); };
    actions.selectDisplay = [log](uint32_t id) { log->push_back("display " + std::to_string(id)); };
    actions.selectWindow = [log](uint32_t id) { log->push_back("window " + std::to_string(id)); };
    actions.setMic = [log](bool on) { log->push_back(on ? "mic on" : "mic off"); };
    actions.setSystemAudio = [log](bool on) { log->push_back(on ? "system audio on" : "system audio off"); };
    actions.setCamera = [log](bool on) { log->push_back(on ? "camera on" : "camera off"); };
    made.root = std::make_unique<PopoverView>(std::move(state), std::move(actions), ColorScheme::light);
    return made;
}

EditorInspectorActions inspectorActions(const std::shared_ptr<Log>& log) {
    EditorInspectorActions actions;
    actions.applyCrop = [log](const Editor::Rect& rect) { log->push_back("crop " + std::to_string(rect.width)); };
    actions.clearCrop = [log] { log->push_back("no crop"); };
    actions.setAutoZoomsOn = [log](bool on) { log->push_back(on ? "auto zooms on" : "auto zooms off"); };
    actions.setCaptionsOn = [log](bool on) { log->push_back(on ? "captions on" : "captions off"); };
    return actions;
}

Subject cropPanel() {
    Subject made;
    EditorInspectorState::Crop crop;
    crop.hasCrop = true;
    crop.rect = {0.125, 0, 0.75, 1}; // 4:3 in a 16:9 frame
    made.root = std::make_unique<CropPanel>(crop, true, inspectorActions(made.log), PMPalette::light());
    return made;
}

Subject zoomPanel() {
    Subject made;
    EditorInspectorState::Zoom zoom;
    zoom.autoZoomsOn = true;
    made.root = std::make_unique<ZoomPanel>(zoom, true, inspectorActions(made.log), PMPalette::light());
    return made;
}

Subject captionsPanel() {
    Subject made;
    EditorInspectorState::Captions captions;
    captions.on = false;
    made.root = std::make_unique<CaptionsPanel>(captions, true, inspectorActions(made.log), PMPalette::light());
    return made;
}

// The Settings window's General tab over a store of its own; a pick shows in the log as the stored countdown.
struct SettingsSubject {
    TestSupport::TempDir temp;
    Preferences pref{
        std::make_shared<QSettings>(QString::fromStdString((temp / "defaults.conf").string()), QSettings::IniFormat)};
    std::vector<SettingsTab> tabsAsked;
    std::unique_ptr<SettingsView> view;

    explicit SettingsSubject(SettingsTab tab) {
        SettingsView::Config config;
        config.pref = &pref;
        config.tab = tab;
        config.actions.onSelectTab = [this](SettingsTab asked) { tabsAsked.push_back(asked); };
        view = std::make_unique<SettingsView>(std::move(config));
        view->resize(600, 900);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
    }
};

Subject settingsGeneral() {
    auto settings = std::make_shared<SettingsSubject>(SettingsTab::general);
    Subject made;
    auto log = made.log;
    Preferences* pref = &settings->pref;
    QObject::connect(pref, &Preferences::countdownChanged, settings->view.get(), [log, pref] {
        log->push_back(pref->countdown() == CountdownPref::threeSeconds ? "countdown 3s" : "countdown off");
    });
    made.root = std::move(settings->view);
    made.keep = settings;
    return made;
}

const char* roleName(QAccessible::Role role) {
    switch (role) {
    case QAccessible::CheckBox:
        return "check box";
    case QAccessible::RadioButton:
        return "radio button";
    case QAccessible::PageTab:
        return "page tab";
    default:
        return "another role";
    }
}

} // namespace

// Every switch and every choice reads its kind and whether it is on, and a press through the reader reaches its
// owner, which alone moves it.
TEST(ScreenReader, SwitchesAndChoicesReadTheirStateAndPressLikeThePointer) {
    const struct Case {
        const char* where;
        std::function<Subject()> make;
        const char* control; // by accessible name
        QAccessible::Role role;
        bool on;
        std::string asks; // what a press through the reader asks the owner
    } cases[] = {
        {"popover", [] { return popover(PopoverStateFixtures::common()); }, "Display", QAccessible::RadioButton, true,
         "mode display"},
        {"popover", [] { return popover(PopoverStateFixtures::common()); }, "Area", QAccessible::RadioButton, false,
         "mode area"},
        {"popover", [] { return popover(PopoverStateFixtures::common()); }, "eDP-1", QAccessible::RadioButton, true,
         "display 1"},
        {"popover", [] { return popover(PopoverStateFixtures::common()); }, "LG UltraFine", QAccessible::RadioButton,
         false, "display 2"},
        {"popover", [] { return popover(PopoverStateFixtures::windowMode()); }, "Inbox (12) \u2014 Thunderbird",
         QAccessible::RadioButton, false, "window 103"},
        {"popover", [] { return popover(PopoverStateFixtures::windowMode()); },
         "Pallimor \u2014 Onboarding walkthrough \u2014 Pallimor", QAccessible::RadioButton, true, "window 101"},
        {"popover", [] { return popover(PopoverStateFixtures::common()); }, "Microphone", QAccessible::CheckBox, true,
         "mic off"},
        {"popover", [] { return popover(PopoverStateFixtures::common()); }, "System audio", QAccessible::CheckBox, true,
         "system audio off"},
        {"popover",
         [] {
             PopoverViewState state = PopoverStateFixtures::common();
             state.cameraOn = false;
             return popover(state);
         },
         "Camera", QAccessible::CheckBox, false, "camera on"},
        {"crop panel", cropPanel, "4:3", QAccessible::RadioButton, true, "crop 0.750000"},
        {"crop panel", cropPanel, "Full", QAccessible::RadioButton, false, "no crop"},
        {"zoom panel", zoomPanel, "Automatic zooms", QAccessible::CheckBox, true, "auto zooms off"},
        {"captions panel", captionsPanel, "Show captions", QAccessible::CheckBox, false, "captions on"},
        {"settings", settingsGeneral, "3s", QAccessible::RadioButton, false, "countdown 3s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + ": " + c.control);
        Subject subject = c.make();
        subject.root->setAttribute(Qt::WA_DontShowOnScreen);
        subject.root->show();
        QAbstractButton* control = controlNamed(*subject.root, QString::fromUtf8(c.control));
        ASSERT_NE(control, nullptr);
        QAccessibleInterface* node = readerView(control);
        EXPECT_STREQ(roleName(node->role()), roleName(c.role));
        EXPECT_TRUE(node->state().checkable);
        EXPECT_EQ(node->state().checked, c.on);
        pressThroughReader(control, [&] { return !subject.log->empty(); });
        EXPECT_EQ(*subject.log, Log{c.asks});
    }
}

// A selection that changes in place moves the reader's checked state with it, on the same widgets.
TEST(ScreenReader, AChoiceMovedInPlaceReadsItsNewState) {
    PopoverViewState state = PopoverStateFixtures::common();
    PopoverView view(state, PopoverActions(), ColorScheme::light);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QPointer<QAbstractButton> first = controlNamed(view, QStringLiteral("eDP-1"));
    QPointer<QAbstractButton> second = controlNamed(view, QStringLiteral("LG UltraFine"));
    QPointer<QAbstractButton> systemAudio = controlNamed(view, QStringLiteral("System audio"));
    ASSERT_TRUE(first && second && systemAudio);
    state.displays[0].isSelected = false;
    state.displays[1].isSelected = true;
    state.systemAudioOn = false;
    view.setState(state);
    ASSERT_TRUE(first && second && systemAudio) << "moved in place, not made anew";
    EXPECT_FALSE(readerView(first)->state().checked);
    EXPECT_TRUE(readerView(second)->state().checked);
    EXPECT_FALSE(readerView(systemAudio)->state().checked);
}

// Pressed through the reader, a tab shows its page; only the shown page's tab reads as selected.
TEST(ScreenReader, ASettingsTabPressedThroughTheReaderShowsItsPage) {
    SettingsSubject settings(SettingsTab::general);
    auto selected = [&settings](const char* tab) {
        QAbstractButton* button = controlNamed(*settings.view, QString::fromLatin1(tab));
        return button != nullptr && readerView(button)->state().selected;
    };
    QAbstractButton* recording = controlNamed(*settings.view, QStringLiteral("Recording"));
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(readerView(recording)->role(), QAccessible::PageTab);
    EXPECT_TRUE(selected("General"));
    EXPECT_FALSE(selected("Recording"));
    pressThroughReader(recording, [&settings] {
        return settings.view->findChild<QWidget*>(QStringLiteral("tabContent.recording")) != nullptr;
    });
    EXPECT_EQ(settings.tabsAsked, std::vector<SettingsTab>{SettingsTab::recording});
    int shownTabs = 0;
    for (SettingsTab tab : allSettingsTabs) shownTabs += selected(tabTitle(tab)) ? 1 : 0;
    EXPECT_EQ(shownTabs, 1);
    EXPECT_TRUE(selected("Recording"));
}

// A speed pressed through the reader closes the menu and leaves exactly one speed checked, also the one that was.
TEST(ScreenReader, ASpeedPressedThroughTheReaderClosesTheMenuWithOneSpeedChecked) {
    const QString normal = QString::fromStdString(Editor::EditorClips::clipSpeedLabel(1)) + QStringLiteral("  Normal");
    const QString twice = QString::fromStdString(Editor::EditorClips::clipSpeedLabel(2));
    for (const auto& [item, speed] : {std::pair{twice, 2.0}, std::pair{normal, 1.0}}) {
        SCOPED_TRACE(item.toStdString());
        QWidget owner;
        owner.setAttribute(Qt::WA_DontShowOnScreen);
        owner.show();
        std::vector<double> picked;
        QPointer<QMenu> menu = EditorMenus::open(
            EditorMenus::buildClipSpeedMenu(1, [&picked](double chosen) { picked.push_back(chosen); }), &owner,
            QStringLiteral("clipSpeedMenu"), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&menu] { return menu && menu->isVisible(); }, 3000));
        QAccessibleInterface* tree = readerView(menu);
        QAccessibleInterface* found = nullptr;
        for (int index = 0; index < tree->childCount(); ++index)
            if (tree->child(index)->text(QAccessible::Name) == item) found = tree->child(index);
        ASSERT_NE(found, nullptr);
        found->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(picked, std::vector<double>{speed});
        ASSERT_TRUE(menu) << "the menu goes on a later turn";
        EXPECT_FALSE(menu->isVisible());
        int checked = 0;
        for (int index = 0; index < tree->childCount(); ++index) checked += tree->child(index)->state().checked ? 1 : 0;
        EXPECT_EQ(checked, 1);
        EXPECT_TRUE(found->state().checked);
    }
}
