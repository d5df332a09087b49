#pragma once

// Owns the Settings window. The window shows a `SettingsView`, a pure function of a `SettingsData` and a
// `SettingsActions`; the controller never patches it. Every change (an action's effect, the updater's status or
// checking flag, a fetched profile, the shortcut, the appearance) ends in `rebuild`, which gathers a complete new
// `SettingsData` from live sources and replaces the window's view with a new one.
//
// What blocks (the save folder and its volume, the project store, the keyring, the device lists, the login item)
// is gathered on a pool thread; a rebuild installs its view when its facts are in, and a later rebuild supersedes
// an earlier one still gathering. The record shortcut's fields are filled on the main thread, where its grabs
// live. Nothing the window shows is sample data: where a live source has nothing to say the window says that.
//
// Clearing old recordings removes the takes the project store knows (never other files), on a pool thread, and
// the window then says what was removed.
//
// Main thread. Closures handed to the view hold the controller through a QPointer.

#include "Editor/Project/ProjectStore.h"
#include "PallimorCloud/Service/APIRecords.h"
#include "Platform/foundation/Iso8601.h"
#include "app/Common/Preferences.h"
#include "app/Common/SettingsTab.h"
#include "app/Common/WindowFactories.h"
#include "app/Settings/SettingsActions.h"
#include "app/Settings/SettingsData.h"
#include "app/Settings/SettingsView.h"
#include "app/System/LaunchAtLogin.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace App {

class Appearance;
class GlobalShortcuts;
class MicLevelMonitor;
class Updater;

class SettingsWindowController : public QObject, public SettingsWindow {
    Q_OBJECT

public:
    // Where the controller reads and acts; `standard()` is the application's.
    struct Environment {
        std::shared_ptr<QSettings> defaults;
        GlobalShortcuts* shortcuts = nullptr;
        Appearance* appearance = nullptr; // light when none
        std::filesystem::path projectsDirectory;
        std::filesystem::path home;
        // Pool thread: whether a sign-in token is stored (a keyring error counts as no).
        std::function<bool()> signedIn;
        // Pool thread: the microphones, cameras and the default source into the data.
        std::function<void(SettingsData&)> fillDevices;
        // Pool thread: free bytes of the volume of a folder; none when it cannot tell.
        std::function<std::optional<int64_t>(const std::filesystem::path&)> freeBytes;
        // Pool thread: whether the application starts at login.
        std::function<bool()> launchesAtLogin;
        // Main thread: makes the login item match; what came of it, on the main thread.
        std::function<QCoro::Task<LaunchAtLogin::Result>(bool)> setLaunchAtLogin;
        // Main thread: the signed-in account's profile, none without a token or when the request fails.
        std::function<QCoro::Task<std::optional<PallimorCloud::Me>>()> fetchProfile;
        // Main thread: the web sign-in; its result and errors are dropped.
        std::function<QCoro::Task<void>()> signIn;
        // Pool thread: forgets the stored token; a failure is ignored.
        std::function<void()> signOut;
        std::function<void(const std::filesystem::path&)> reveal;
        // Main thread: the folder chosen in a dialog modal to `parent`, none on cancel or when the dialog went.
        std::function<QCoro::Task<std::optional<std::filesystem::path>>(std::filesystem::path start,
                                                                        QPointer<QWidget> parent)>
            chooseFolder;
        std::function<Platform::Date()> now;
        // The Recording tab's meter listens to the preferred microphone while that tab is on screen.
        bool listensToMicrophone = false;

        static Environment standard();
    };

    SettingsWindowController(Updater& updater, Environment environment, QObject* parent = nullptr);
    ~SettingsWindowController() override;

    void show(SettingsTab tab) override;

    QWidget* window() const { return window_.get(); }
    SettingsView* view() const { return view_; }
    Preferences& pref() { return pref_; }
    SettingsTab currentTab() const { return currentTab_; }
    const std::optional<PallimorCloud::Me>& me() const { return me_; }
    // The Recording tab's microphone monitor; none until that tab first showed with listening on.
    MicLevelMonitor* micMonitor() const { return mic_; }

    // Gathers the facts and installs a new view; `tab` becomes the current tab. Resumes when the view is in (or
    // when a later rebuild superseded this one).
    QCoro::Task<void> rebuild(std::optional<SettingsTab> tab = std::nullopt);
    // Removes the old known takes, reports them, rebuilds.
    QCoro::Task<void> clearOld();

    // The shortcut's four fields from the store and the X server.
    void fillShortcut(SettingsData& data) const;

signals:
    // A new view is in the window.
    void rebuilt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Listens while the window shows the Recording tab, and only then.
    void followMicrophone();
    void requestRebuild();
    void showUpdates();
    void install(SettingsData data, bool launchAtLogin);
    SettingsActions makeActions();
    QCoro::Task<void> changeSaveLocation();
    void applySuggestedCombo();
    // Changes the login item, then shows what it is (a refused change puts the switch back) and why it was refused.
    QCoro::Task<void> changeLaunchAtLogin(bool wanted);
    QCoro::Task<void> refreshMe();
    QCoro::Task<void> signInWithGoogle();
    QCoro::Task<void> signOut();

    Updater& updater_;
    Environment environment_;
    Preferences pref_;
    std::unique_ptr<QWidget> window_;
    QPointer<SettingsView> view_;
    SettingsTab currentTab_ = SettingsTab::general;
    std::optional<PallimorCloud::Me> me_;
    std::string clearReport_;
    // Why the last change of launch at login was refused; empty when it was not, and once the window is shown again.
    std::string launchRefusal_;
    uint64_t generation_ = 0;
    // Shown since the last view was installed: the next one starts with the focus on its tab bar.
    bool focusOnOpen_ = false;
    MicLevelMonitor* mic_ = nullptr;
};

} // namespace App
