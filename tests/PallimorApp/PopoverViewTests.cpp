#include "app/Common/MeterView.h"
#include "app/Common/PopupLookButton.h"
#include "app/Popover/DisplayTileButton.h"
#include "app/Popover/PopoverCaptureSection.h"
#include "app/Popover/PopoverStateFixtures.h"
#include "app/Popover/PopoverView.h"
#include "tests/PallimorApp/InPlaceSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace App;
using State = PopoverViewState;

namespace {

// What the view's controls asked for, in order.
struct PopoverCalls {
    std::vector<std::string> log;

    PopoverActions actions() {
        PopoverActions made;
        made.selectMode = [this](SourceMode mode) { log.push_back("mode " + SourceModes::rawValue(mode)); };
        made.selectDisplay = [this](uint32_t id) { log.push_back("display " + std::to_string(id)); };
        made.selectWindow = [this](uint32_t id) { log.push_back("window " + std::to_string(id)); };
        made.setMic = [this](bool on) { log.push_back(on ? "mic on" : "mic off"); };
        made.selectMic = [this](const std::string& id) { log.push_back("mic " + id); };
        made.setSystemAudio = [this](bool on) { log.push_back(on ? "system on" : "system off"); };
        made.setCamera = [this](bool on) { log.push_back(on ? "camera on" : "camera off"); };
        made.toggleRecord = [this] { log.push_back("record"); };
        made.requestPermission = [this](PermissionKind kind) {
            log.push_back("permission " + PermissionKinds::rawValue(kind));
        };
        made.openSettingsPane = [this] { log.push_back("settings"); };
        made.openLibrary = [this] { log.push_back("library"); };
        made.restart = [this] { log.push_back("restart"); };
        made.manageStorage = [this] { log.push_back("storage"); };
        return made;
    }
};

struct ShownPopover {
    explicit ShownPopover(State state, PopoverCalls& calls)
        : view(std::move(state), calls.actions(), ColorScheme::light) {
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
    }
    template <typename T = QAbstractButton>
    T* find(const char* name) const {
        return view.findChild<T*>(QString::fromLatin1(name));
    }
    void click(const char* name) const {
        auto* button = find(name);
        ASSERT_NE(button, nullptr) << name;
        QPointF at = QRectF(button->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(button, &press);
        QCoreApplication::sendEvent(button, &release);
    }
    PopoverView view;
};

State popoverWithWindows(int count) {
    State state = PopoverStateFixtures::windowMode();
    state.windows.clear();
    for (int i = 0; i < count; ++i)
        state.windows.push_back({uint32_t(200 + i), "Window " + std::to_string(i), "Text Editor", i == 0});
    return state;
}

TEST(PopoverView, EveryControlCallsItsOwnActionAlsoForTheCurrentChoice) {
    PopoverCalls calls;
    ShownPopover shown(PopoverStateFixtures::common(), calls);
    for (const char* name : {"mode-display", "mode-area", "display-1", "display-2", "micSwitch", "systemAudioSwitch",
                             "cameraSwitch", "recordButton", "settingsButton", "libraryButton"})
        shown.click(name);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"mode display", "mode area", "display 1", "display 2", "mic off",
                                                   "system off", "camera off", "record", "settings", "library"}));
}

TEST(PopoverView, PermissionsBannersAndADisabledRecordButton) {
    PopoverCalls calls;
    ShownPopover permissions(PopoverStateFixtures::permissions(), calls);
    EXPECT_EQ(permissions.find<QWidget>("captureSection"), nullptr);
    EXPECT_EQ(permissions.find("recordButton"), nullptr);
    EXPECT_EQ(permissions.find("openSettings-microphone"), nullptr) << "granted: no button";
    permissions.click("openSettings-camera");
    permissions.click("restartButton");

    State blocked = PopoverStateFixtures::all()[3].second;
    ASSERT_EQ(PopoverStateFixtures::all()[3].first, "disk-block");
    ShownPopover disk(blocked, calls);
    disk.click("manageStorageButton");
    disk.click("recordButton"); // disabled: nothing
    EXPECT_FALSE(disk.find("recordButton")->isEnabled());
    EXPECT_EQ(calls.log, (std::vector<std::string>{"permission camera", "restart", "storage"}));

    State warn = PopoverStateFixtures::common();
    warn.banner = State::Banner::diskWarn("3.2 GB");
    ShownPopover warned(warn, calls);
    EXPECT_EQ(warned.find("manageStorageButton"), nullptr);
    EXPECT_NE(warned.find<QWidget>("banner"), nullptr);
    ShownPopover idle(PopoverStateFixtures::common(), calls);
    EXPECT_EQ(idle.find<QWidget>("banner"), nullptr);
}

TEST(PopoverView, PanelIsAlways340WideAndGrowsWithItsContent) {
    PopoverCalls calls;
    State longMessage = PopoverStateFixtures::common();
    longMessage.banner = State::Banner::diskBlock(std::string(200, 'x') + " " + std::string(40, 'y'));
    ShownPopover idle(PopoverStateFixtures::common(), calls);
    ShownPopover tall(longMessage, calls);
    EXPECT_EQ(idle.view.width(), 340);
    EXPECT_EQ(tall.view.width(), 340);
    EXPECT_GT(tall.view.height(), idle.view.height() + 60);
}

TEST(PopoverView, EveryEnumeratedWindowCanBeChosen) {
    PopoverCalls calls;
    for (int count : {0, 3, 4, 10, 24}) {
        ShownPopover shown(popoverWithWindows(count), calls);
        auto rows = shown.view.findChildren<QAbstractButton*>(QRegularExpression("^window-"));
        EXPECT_EQ(rows.size(), count) << count;
        auto* scroll = shown.find<QScrollArea>("windowList");
        EXPECT_EQ(scroll != nullptr,
                  count * PopoverCaptureSection::windowRowPitch > PopoverCaptureSection::windowListHeight)
            << count;
        if (count == 24) {
            // The last window is reachable: scrolled into view it takes a click.
            QWidget* last = shown.find<QWidget>("window-223");
            ASSERT_NE(last, nullptr);
            scroll->ensureWidgetVisible(last);
            shown.click("window-223");
            EXPECT_EQ(calls.log.back(), "window 223");
            EXPECT_EQ(scroll->height(), PopoverCaptureSection::windowListHeight);
        }
    }
}

TEST(PopoverView, MicrophonesMakeAMenuOnlyWhenThereIsAChoice) {
    PopoverCalls calls;
    State state = PopoverStateFixtures::common();
    ShownPopover two(state, calls);
    auto* picker = two.find<PopupLookButton>("micPicker");
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->menu(), nullptr);
    auto items = picker->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_FALSE(items[1]->isChecked());
    items[0]->trigger(); // the chosen one again still asks
    EXPECT_EQ(calls.log.back(), "mic builtin");

    state.micDevices.resize(1);
    ShownPopover one(state, calls);
    EXPECT_EQ(one.find<PopupLookButton>("micPicker")->menu(), nullptr);

    state.micNeedsPermission = true;
    ShownPopover needs(state, calls);
    EXPECT_EQ(needs.find<MeterView>("micMeter"), nullptr);
    needs.click("micOpenSettings");
    EXPECT_EQ(calls.log.back(), "permission microphone");

    state.micOn = false;
    state.cameraOn = false;
    ShownPopover off(state, calls);
    EXPECT_EQ(off.find<PopupLookButton>("micPicker"), nullptr);
    EXPECT_EQ(off.find<QWidget>("cameraBubble"), nullptr);
}

// A device name with nothing to choose (one microphone, the camera) keeps the look of a pop-up button: the same
// size and picture as the name with a menu.
TEST(PopoverView, ADeviceNameWithoutAMenuLooksAsOneWithAMenu) {
    PopupLookButton plain(QStringLiteral("Built-in Audio Analog Stereo"), PMPalette::light());
    PopupLookButton withMenu(QStringLiteral("Built-in Audio Analog Stereo"), PMPalette::light());
    withMenu.setMenu(new QMenu);
    ASSERT_EQ(plain.sizeHint(), withMenu.sizeHint());
    plain.resize(plain.sizeHint());
    withMenu.resize(withMenu.sizeHint());
    EXPECT_EQ(plain.grab().toImage(), withMenu.grab().toImage());
}

TEST(PopoverView, ALevelChangeMovesTheMeterWithoutRebuilding) {
    PopoverCalls calls;
    ShownPopover shown(PopoverStateFixtures::common(), calls);
    QPointer<QAbstractButton> record = shown.find("recordButton");
    State louder = shown.view.state();
    louder.micLevel = 0.9;
    shown.view.setState(louder);
    EXPECT_FALSE(record.isNull()) << "the same widgets";
    State muted = louder;
    muted.micOn = false;
    shown.view.setState(muted);
    EXPECT_TRUE(record.isNull()) << "rebuilt";
    EXPECT_EQ(shown.find<MeterView>("micMeter"), nullptr);
}

// Stills arrive every few moments: a screen reader or a pointer pressing a control meanwhile must find it still there.
TEST(PopoverView, ANewDisplayStillChangesItsTileWithoutRebuilding) {
    PopoverCalls calls;
    State state = PopoverStateFixtures::common();
    ASSERT_FALSE(state.displays.empty());
    ShownPopover shown(state, calls);
    QPointer<QAbstractButton> record = shown.find("recordButton");
    QImage still(160, 100, QImage::Format_RGB32);
    still.fill(Qt::darkCyan);
    State newStill = shown.view.state();
    newStill.displays.front().thumbnail = still;
    newStill.displays.front().isLive = true;
    shown.view.setState(newStill);
    EXPECT_FALSE(record.isNull()) << "the same widgets";
    EXPECT_EQ(shown.view.state().displays.front().thumbnail.cacheKey(), still.cacheKey());
    State renamed = newStill;
    renamed.displays.front().name = "Another display";
    shown.view.setState(renamed);
    EXPECT_TRUE(record.isNull()) << "another tile is a rebuild";
}

// A switch, a chosen device or display, the record button's countdown and the banner's numbers change their own
// widgets: the controls a screen reader found stay, keyboard focus stays, and a press still reaches its action.
TEST(PopoverView, ValueChangesKeepTheControlsAndTheFocus) {
    using Change = std::function<void(State&)>;
    State diskWarn = PopoverStateFixtures::common();
    diskWarn.banner = State::Banner::diskWarn("3.2 GB");
    State updating = PopoverStateFixtures::common();
    updating.banner = State::Banner::updating("1.4", 0.2);
    const std::tuple<const char*, State, Change> changes[] = {
        {"system audio", PopoverStateFixtures::common(), [](State& next) { next.systemAudioOn = false; }},
        {"microphone", PopoverStateFixtures::common(),
         [](State& next) {
             next.selectedMicID = "usb";
             next.micDeviceName = "USB Audio Analog Stereo";
         }},
        {"camera name", PopoverStateFixtures::common(), [](State& next) { next.cameraDeviceName = "USB Camera"; }},
        {"display", PopoverStateFixtures::common(),
         [](State& next) {
             next.displays[0].isSelected = false;
             next.displays[1].isSelected = true;
         }},
        {"countdown", PopoverStateFixtures::common(), [](State& next) { next.record.title = "Starting in 2"; }},
        {"recording", PopoverStateFixtures::common(),
         [](State& next) {
             next.record = {"Stop Recording", true, true};
         }},
        {"window", PopoverStateFixtures::windowMode(),
         [](State& next) {
             next.windows[0].isSelected = false;
             next.windows[2].isSelected = true;
         }},
        {"disk notice", diskWarn, [](State& next) { next.banner = State::Banner::diskWarn("2.9 GB"); }},
        {"update progress", updating, [](State& next) { next.banner = State::Banner::updating("1.4", 0.7); }},
        {"shortcut", PopoverStateFixtures::common(), [](State& next) { next.shortcutLabel = "Start / Stop  Ctrl+F9"; }},
    };
    for (const auto& [what, start, change] : changes) {
        SCOPED_TRACE(what);
        PopoverCalls calls;
        ShownPopover shown(start, calls);
        QPointer<QAbstractButton> settings = controlNamed(shown.view, QStringLiteral("Settings"));
        QPointer<QAbstractButton> system = controlNamed(shown.view, QStringLiteral("System audio"));
        QPointer<QAbstractButton> record = shown.find("recordButton");
        QPointer<QAbstractButton> mic = shown.find("micPicker");
        QPointer<QWidget> body = shown.find<QWidget>("captureSection");
        ASSERT_TRUE(settings && system && record && mic && body);
        settings->setFocus();
        State next = start;
        change(next);
        shown.view.setState(next);
        EXPECT_EQ(shown.view.state(), next);
        EXPECT_EQ(controlNamed(shown.view, QStringLiteral("Settings")), settings.data());
        EXPECT_EQ(controlNamed(shown.view, QStringLiteral("System audio")), system.data());
        EXPECT_EQ(controlNamed(shown.view, QString::fromStdString(next.record.title)), record.data());
        EXPECT_EQ(controlNamed(shown.view, QString::fromStdString(next.micDeviceName)), mic.data());
        EXPECT_EQ(shown.find<QWidget>("captureSection"), body.data());
        EXPECT_EQ(shown.view.focusWidget(), settings.data());
        shown.click("systemAudioSwitch");
        EXPECT_EQ(calls.log.back(), next.systemAudioOn ? "system off" : "system on") << "the switch's new position";
    }
}

// What the panel shows after a run of value changes is what a panel built from the last state shows.
TEST(PopoverView, ValueChangesShowWhatANewPanelShows) {
    PopoverCalls calls;
    State next = PopoverStateFixtures::common();
    next.banner = State::Banner::diskBlock("640 MB");
    ShownPopover changed(next, calls);
    next.banner = State::Banner::diskBlock("120 MB");
    next.selectedMicID = "usb";
    next.micDeviceName = "USB Audio Analog Stereo";
    next.record = {"Waiting for disk space", false, false};
    next.displays[1].isSelected = true;
    changed.view.setState(next);
    ShownPopover fresh(next, calls);
    auto texts = [](const ShownPopover& shown) {
        std::vector<std::string> seen;
        for (auto* label : shown.view.findChildren<QLabel*>()) seen.push_back(label->text().toStdString());
        for (auto* button : shown.view.findChildren<QAbstractButton*>())
            seen.push_back(button->accessibleName().toStdString() + (button->isEnabled() ? "" : " (off)"));
        auto* picker = dynamic_cast<PopupLookButton*>(shown.find("micPicker"));
        if (picker == nullptr || picker->menu() == nullptr) return seen;
        for (auto* item : picker->menu()->actions())
            seen.push_back(item->text().toStdString() + (item->isChecked() ? " (checked)" : ""));
        return seen;
    };
    EXPECT_EQ(texts(changed), texts(fresh));
}

// Another mode, a switch that shows or hides a block, or another banner still builds the new shape.
TEST(PopoverView, StructuralChangesShowTheNewShape) {
    PopoverCalls calls;
    ShownPopover shown(PopoverStateFixtures::common(), calls);
    State next = PopoverStateFixtures::windowMode();
    shown.view.setState(next);
    EXPECT_NE(shown.find("window-102"), nullptr);
    EXPECT_EQ(shown.find("display-1"), nullptr);
    next.micOn = false;
    shown.view.setState(next);
    EXPECT_EQ(shown.find("micPicker"), nullptr);
    next.banner = State::Banner::diskWarn("3.2 GB");
    shown.view.setState(next);
    EXPECT_NE(shown.find<QLabel>("bannerMessage"), nullptr);
    next.showPermissions = true;
    next.permissions = PopoverStateFixtures::permissions().permissions;
    shown.view.setState(next);
    EXPECT_EQ(shown.find<QWidget>("captureSection"), nullptr);
}

TEST(PopoverView, MeterBarsFollowLevelTimesWeight) {
    const std::tuple<double, double, double> cases[] = {
        {0, 1, 0}, {1, 0.35, 0.49}, {1, 1, 1}, {0.5, 1, 0.7}, {std::nan(""), 1, 0}, {-1, 1, 0},
    };
    for (const auto& [level, weight, fraction] : cases)
        EXPECT_NEAR(MeterView::barFraction(level, weight), fraction, 1e-9) << level << " " << weight;
    MeterView empty(0.5, Qt::red, {});
    EXPECT_EQ(empty.sizeHint().height(), 18);
}

TEST(PopoverView, TwoDisplayTilesShareTheRow) {
    EXPECT_DOUBLE_EQ(PopoverCaptureSection::displayTileWidth(2), 152);
    EXPECT_DOUBLE_EQ(PopoverCaptureSection::displayTileWidth(1), 312);
    PopoverCalls calls;
    State none = PopoverStateFixtures::common();
    none.displays.clear();
    ShownPopover shown(none, calls);
    bool noted = false;
    for (auto* label : shown.view.findChildren<QLabel*>()) noted |= label->text() == "No displays found";
    EXPECT_TRUE(noted);
}

// Without a still the tile paints, and a screen reader hears, why there is no preview; a still replaces both.
TEST(PopoverView, ADisplayTileWithoutAStillSaysTheDisplayCouldNotBeCaptured) {
    const QString placeholder = QStringLiteral("Couldn't capture this display for a preview");
    State::DisplayTile tile;
    tile.id = 7;
    tile.name = "Built-in";
    DisplayTileButton button(tile, PMPalette::light());
    EXPECT_EQ(button.accessibleDescription(), placeholder);
    QImage still(16, 10, QImage::Format_RGB32);
    still.fill(Qt::darkGreen);
    button.setStill(still, true);
    EXPECT_EQ(button.accessibleDescription(), QString());
    button.setStill(QImage(), false);
    EXPECT_EQ(button.accessibleDescription(), placeholder);
}

} // namespace
