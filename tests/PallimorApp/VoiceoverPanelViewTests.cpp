// The voiceover panel's microphone: a name while one microphone is offered, a menu while there are more, with the
// microphone in use checked, kept while the same microphones are offered again and made anew for others; a pick
// asks for the microphone; the menu opens from a screen reader's press and the Space key, while no take is under
// way; the name reads on a light and a dark panel and is cut to the panel's width.

#include "app/Common/DevicePicker.h"
#include "app/Editor/Sound/VoiceoverPanelView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using App::DevicePicker;
using App::VoiceoverPanelState;
using App::VoiceoverPanelView;

namespace {

const App::MicLevelMonitor::MicDevice builtIn{"builtin", "Built-in Audio Analog Stereo"};
const App::MicLevelMonitor::MicDevice usb{"usb", "USB Audio Analog Stereo"};
const App::MicLevelMonitor::MicDevice yeti{"yeti", "Yeti Stereo Microphone"};

VoiceoverPanelState offering(std::vector<App::MicLevelMonitor::MicDevice> devices, std::string inUse) {
    VoiceoverPanelState state;
    state.devices = std::move(devices);
    for (const auto& device : state.devices)
        if (device.id == inUse) state.micName = device.name;
    state.micInUse = inUse;
    return state;
}

struct ShownPanel {
    explicit ShownPanel(VoiceoverPanelState state, App::ColorScheme scheme = App::ColorScheme::light)
        : view(std::move(state), actions(), scheme) {
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
    }
    App::VoiceoverPanelActions actions() {
        App::VoiceoverPanelActions made;
        made.selectMic = [this](const std::string& id) { picked.push_back(id); };
        return made;
    }
    DevicePicker* picker() const { return view.findChild<DevicePicker*>("voiceoverMic"); }
    // Each item's title, with " (checked)" on the checked one.
    std::vector<std::string> items() const {
        std::vector<std::string> titles;
        if (!picker()->menu()) return titles;
        for (QAction* item : picker()->menu()->actions())
            titles.push_back(item->text().toStdString() + (item->isChecked() ? " (checked)" : ""));
        return titles;
    }

    std::vector<std::string> picked;
    VoiceoverPanelView view;
};

using Items = std::vector<std::string>;

TEST(VoiceoverPanelView, TheMicrophoneMenuChecksTheOneInUseAndFollowsTheDevices) {
    ShownPanel panel(offering({builtIn, usb}, "usb"));
    ASSERT_NE(panel.picker(), nullptr);
    EXPECT_EQ(panel.picker()->text().toStdString(), usb.name);
    EXPECT_EQ(panel.items(), (Items{builtIn.name, usb.name + " (checked)"}));

    // Another microphone in use: the same menu and items, the check moved.
    QPointer<QMenu> menu = panel.picker()->menu();
    panel.view.setState(offering({builtIn, usb}, "builtin"));
    EXPECT_EQ(panel.picker()->menu(), menu.data());
    EXPECT_EQ(panel.items(), (Items{builtIn.name + " (checked)", usb.name}));

    // One microphone replaced by another: the menu offers the new one.
    panel.view.setState(offering({builtIn, yeti}, "yeti"));
    EXPECT_EQ(panel.items(), (Items{builtIn.name, yeti.name + " (checked)"}));

    // The one in use not offered (the default input while it is being replaced, say): nothing is checked.
    panel.view.setState(offering({builtIn, yeti}, "gone"));
    EXPECT_EQ(panel.items(), (Items{builtIn.name, yeti.name}));

    // One microphone: its name, with nothing to open.
    panel.view.setState(offering({builtIn}, "builtin"));
    EXPECT_EQ(panel.picker()->menu(), nullptr);
    EXPECT_EQ(panel.picker()->text().toStdString(), builtIn.name);
}

TEST(VoiceoverPanelView, APickAsksForTheMicrophoneAndLeavesTheCheckOnTheOneInUse) {
    ShownPanel panel(offering({builtIn, usb}, "builtin"));
    QList<QAction*> items = panel.picker()->menu()->actions();
    items[1]->trigger();
    items[0]->trigger(); // the one in use again still asks
    EXPECT_EQ(panel.picked, (std::vector<std::string>{"usb", "builtin"}));
    EXPECT_EQ(panel.items(), (Items{builtIn.name + " (checked)", usb.name})) << "until another one is in use";
}

// The menu opens from a screen reader's press and from the Space key, and neither opens it during a take.
TEST(VoiceoverPanelView, TheMicrophoneMenuOpensFromAReadersPressAndItsKeyOnlyWhileIdle) {
    ShownPanel panel(offering({builtIn, usb}, "builtin"));
    DevicePicker* picker = panel.picker();
    QAccessibleActionInterface* reading = QAccessible::queryAccessibleInterface(picker)->actionInterface();
    ASSERT_NE(reading, nullptr);
    const QString press = QAccessibleActionInterface::pressAction();
    auto opensBy = [&](const std::function<void()>& open) {
        open();
        const bool shown = picker->menu()->isVisible();
        picker->menu()->close();
        return shown;
    };
    auto byReader = [&] { reading->doAction(press); };
    auto byKey = [&] {
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Space);
    };
    EXPECT_TRUE(reading->actionNames().contains(press));
    EXPECT_TRUE(opensBy(byReader));
    EXPECT_EQ(picker->focusPolicy(), Qt::TabFocus);
    EXPECT_TRUE(opensBy(byKey));

    VoiceoverPanelState recording = offering({builtIn, usb}, "builtin");
    recording.phase = {App::VoiceoverPhase::Kind::recording, 0};
    panel.view.setState(recording);
    EXPECT_FALSE(reading->actionNames().contains(press));
    EXPECT_FALSE(opensBy(byReader));
    EXPECT_FALSE(opensBy(byKey));
}

// The panel in a tool window over an editor's window, as the editor opens it.
struct PanelWindow {
    PanelWindow() {
        auto* layout = new QVBoxLayout(&panel);
        view = new VoiceoverPanelView(offering({builtIn, usb}, "builtin"), {}, App::ColorScheme::light);
        layout->addWidget(view);
    }
    static bool activate(QWidget& window) {
        window.show();
        window.activateWindow();
        return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; });
    }
    QWidget* control(const char* name) const { return view->findChild<QWidget*>(name); }

    QWidget editor;
    QWidget panel{&editor, Qt::Tool};
    VoiceoverPanelView* view = nullptr;
};

// The panel opens with the focus on its record button, though the microphones' menu comes first among its controls,
// and opens so again after the focus was moved and the panel closed, the editor's window active in between.
TEST(VoiceoverPanelView, ThePanelOpensWithTheFocusOnItsRecordButton) {
    PanelWindow window;
    QWidget* record = window.control("voiceoverRecord");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(window.control("voiceoverMic")->focusPolicy(), Qt::TabFocus);
    ASSERT_TRUE(PanelWindow::activate(window.editor));
    for (const char* opening : {"first", "again"}) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(PanelWindow::activate(window.panel));
        EXPECT_EQ(QApplication::focusWidget(), record);
        window.control("voiceoverMic")->setFocus();
        window.panel.hide();
        ASSERT_TRUE(PanelWindow::activate(window.editor));
    }
}

// Each control the keys reach shows it while it has the focus.
TEST(VoiceoverPanelView, EachControlShowsWhenItHasTheKeyboardsFocus) {
    PanelWindow window;
    ASSERT_TRUE(PanelWindow::activate(window.panel));
    for (const char* name : {"voiceoverRecord", "voiceoverMic", "voiceoverEcho", "voiceoverMute"}) {
        SCOPED_TRACE(name);
        QWidget* control = window.control(name);
        ASSERT_NE(control, nullptr);
        window.view->setFocus();
        const QImage unfocused = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        EXPECT_NE(control->grab().toImage(), unfocused);
    }
}

// The name is drawn in the panel's own text colour, which a dark panel makes light, and a long one is cut to the
// panel's width.
TEST(VoiceoverPanelView, TheMicrophonesNameReadsOnEitherPanel) {
    for (App::ColorScheme scheme : {App::ColorScheme::light, App::ColorScheme::dark}) {
        SCOPED_TRACE(scheme == App::ColorScheme::light ? "light" : "dark");
        const App::PMPalette& palette = App::PMPalette::forScheme(scheme);
        ShownPanel panel(offering({builtIn, usb}, "builtin"), scheme);
        QImage picture = panel.view.grab(panel.picker()->geometry()).toImage();
        // The ink: the pixel furthest from the background.
        auto distance = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        QColor ink = palette.bg;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (distance(picture.pixelColor(x, y), palette.bg) > distance(ink, palette.bg))
                    ink = picture.pixelColor(x, y);
        EXPECT_LT(distance(ink, palette.text), distance(ink, palette.bg)) << ink.name().toStdString();

        VoiceoverPanelState longName = offering({builtIn, usb}, "builtin");
        longName.micName = std::string(120, 'M');
        longName.chosenMicDisconnected = true;
        panel.view.setState(longName);
        panel.view.adjustSize();
        EXPECT_EQ(panel.view.width(), VoiceoverPanelView::panelWidth);
        EXPECT_LE(panel.picker()->geometry().right(), VoiceoverPanelView::panelWidth - VoiceoverPanelView::inset);
    }
}

} // namespace
