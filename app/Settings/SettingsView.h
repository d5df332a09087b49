#pragma once

// The root of the Settings window: a bar of five tab buttons over the selected tab's content, on the window's
// background, with the confirmation for clearing old recordings laid over everything while it is asked for.
//
// A pure view of its inputs: it is made from the preferences store, a `SettingsData`, a `SettingsActions` and
// three starting view states (tab, launch at login, confirmation). Another tab rebuilds its content; an observed
// preference moves its own control, the confirmation comes and goes over the content, and the updater's progress
// changes only the Updates tab's status row (`showUpdates`). The window controller hands a view it keeps the facts
// it gathered again (`setData`): values change their own widgets, and only other rows build the tab anew. Rebuilds run
// on a later turn of the event loop, so a control may change what it shows from inside its own signal.
//
// With `liveRecorder` off (the render mode) menus, the shortcut recorder and scrolling give way to still
// stand-ins, and the view is laid out at its full height.
//
// By keys: every control is a Tab stop with a name a reader speaks; Return presses the focused button as Space does.
// A tab pressed from the keyboard keeps the focus on itself once its page shows, and any build of the content keeps
// the focus on the control of the same name, so a person never finds it gone.
//
// Main thread.

#include "app/Common/PMPalette.h"
#include "app/Common/Preferences.h"
#include "app/Common/SettingsTab.h"
#include "app/Settings/SettingsActions.h"
#include "app/Settings/SettingsData.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace App {

class GlobalShortcuts;
struct SettingsViewContext;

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
    // Gives the selected tab's button the keyboard focus: where a person starts when the window comes up.
    void focusSelectedTab();
    // The name of the control of this view that has the keyboard focus; none when the focus is elsewhere.
    std::optional<QString> focusedControl() const;
    // Gives the keyboard focus to the control of that name, or to the selected tab's button when there is none.
    void focusControl(const QString& name);
    void setShowConfirm(bool shown);
    // The microphone's live level for the Recording tab's meter: moves the meter in place and is kept for the
    // view's later builds.
    void showMicLevel(double level);
    // Facts gathered again: shown on the widgets this view has and true, when they differ from the shown ones only
    // in values (see `SettingsValueChange`); false, changing nothing, when they call for other widgets.
    bool setData(const SettingsData& data, bool launchAtLogin);
    ColorScheme scheme() const { return config_.scheme; }
    // Where the updater stands: kept for the Updates tab, and shown at once by replacing its status row alone
    // when that tab is showing. Nothing else is rebuilt.
    void showUpdates(UpdaterStatus status, bool isChecking, std::string stagedInstallCommand);

    // Never less than 420 high.
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void scheduleBuild();
    void build();
    // Lays the question about clearing old recordings over the content, or takes it away.
    void showConfirm();
    // The observed preferences on the controls of the tab that shows.
    void showPreferences();
    QWidget* toolbar();
    QWidget* tabBody();
    SettingsViewContext context();

    Config config_;
    bool buildPending_ = false;
    QPointer<QWidget> content_;
    QPointer<QWidget> overlay_;
};

} // namespace App
