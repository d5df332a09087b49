#pragma once

// The root of the Settings window: a bar of five tab buttons over the selected tab's content, on the window's
// background, with the confirmation for clearing old recordings laid over everything while it is asked for.
//
// A pure view of its inputs: it is made from the preferences store, a `SettingsData`, a `SettingsActions` and
// three starting view states (tab, launch at login, confirmation), and it rebuilds its content from them whenever
// one of its own states or an observed preference changes. The window controller replaces the whole view on
// every other change. Rebuilds run on a later turn of the event loop, so a control may change what it shows
// from inside its own signal.
//
// With `liveRecorder` off (the render mode) menus, the shortcut recorder and scrolling give way to still
// stand-ins, and the view is laid out at its full height.
//
// Main thread.

#include "app/Common/PMPalette.h"
#include "app/Common/Preferences.h"
#include "app/Common/SettingsTab.h"
#include "app/Settings/SettingsActions.h"
#include "app/Settings/SettingsData.h"

#include <QPointer>
#include <QWidget>

namespace App {

class GlobalShortcuts;

class SettingsView : public QWidget {
public:
    struct Config {
        Preferences* pref = nullptr; // outlives the view
        SettingsData data;
        SettingsActions actions;
        bool liveRecorder = false;
        SettingsTab tab = SettingsTab::general;
        bool launchAtLogin = false;
        bool showConfirm = false;
        ColorScheme scheme = ColorScheme::light;
        GlobalShortcuts* shortcuts = nullptr; // the live recorder's store; unused when not live
    };

    explicit SettingsView(Config config, QWidget* parent = nullptr);

    SettingsTab tab() const { return config_.tab; }
    bool showsConfirm() const { return config_.showConfirm; }
    const SettingsData& data() const { return config_.data; }

    // Switches tabs as a press on the tab's button does.
    void selectTab(SettingsTab tab);
    void setShowConfirm(bool shown);
    // The microphone's live level for the Recording tab's meter: moves the meter in place and is kept for the
    // view's later builds.
    void showMicLevel(double level);

    // Never less than 420 high.
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleBuild();
    void build();
    QWidget* toolbar();
    QWidget* tabBody();

    Config config_;
    bool buildPending_ = false;
    QPointer<QWidget> content_;
    QPointer<QWidget> overlay_;
};

} // namespace App
