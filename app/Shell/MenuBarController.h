#pragma once

// The one owner of the application's visible surface: the tray icon with its status menu, the recording popover
// under the icon, a second popover that shows the same recorder in the library window, the recorder, the global
// record shortcut (through the application's `GlobalShortcuts`, so a change in Settings moves its grab), and the
// library, Settings and first-run windows, each made when first needed (through the factories it is handed) and kept.
// However a take is asked for, the popovers and the first-run window step aside for it, and it starts once the screen
// under them (and under any window of the application that closed a moment before) has been drawn again. When the
// start ends without a take, the first-run window comes back; the popovers stay closed.
//
// Without a system tray (no host on the display) there is no icon and no status menu: the library window is the
// entry point, says once why it is there, and closing it quits the application.
//
// Main thread: construction, the tray's and the popovers' signals, the recorder's callbacks and the shortcut.
// Closures handed to other objects hold the controller through a QPointer and do nothing once it is gone.

#include "app/Common/SettingsTab.h"
#include "app/Common/WindowFactories.h"
#include "app/Shell/StatusMenu.h"

#include <QCoroTask>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace App {

class PopoverWindow;
class RecorderControl;
class Updater;

class MenuBarController : public QObject {
    Q_OBJECT

public:
    // Control-Shift-R.
    static QKeyCombination defaultRecordShortcut();

    explicit MenuBarController(WindowFactories factories, QObject* parent = nullptr);
    ~MenuBarController() override;

    // Null when the desktop has no system tray.
    QSystemTrayIcon* statusItem() const { return statusItem_; }
    PopoverWindow* popover() const { return popover_; }
    PopoverWindow* libraryPopover() const { return libraryPopover_; }
    RecorderControl& model() const { return *model_; }
    Updater& updater() const { return *updater_; }
    LibraryWindow* library() const { return library_.get(); }

    void presentLibrary();
    void presentOnboarding();
    void presentSettings(SettingsTab tab);
    // Imports the project bundles among `files` into the save folder, in order; shows the library and opens the
    // last bundle that imported in the editor. Other files are skipped. The copies run on a pool thread. Bundles
    // that fail are logged and named, with the reason, in an alert over the library (`importAlert()`).
    QCoro::Task<void> openDocuments(std::vector<std::filesystem::path> files);
    // The alert about the last import's failures, while it is open.
    QMessageBox* importAlert() const { return importAlert_; }
    // The library popover under `button` (the library's record button, in its content's coordinates); a
    // second call while it shows closes it.
    void showLibraryPicker(const QRect& button);
    void openLibraryFromPopover();
    void togglePopover();
    // Builds the status menu afresh and opens it under the tray icon.
    void showMenu();
    // The menu open by `showMenu()`, while it is open.
    QMenu* statusMenu() const { return statusMenu_; }
    void perform(StatusMenu::Action action);
    // Every quit (the status menu's, its keys, a session that ends by SIGTERM, SIGHUP or Ctrl-C): quits once the take
    // under way, if any, has been finished as Stop finishes it and registered as a project. Calls while it waits
    // change nothing.
    void quitAfterTake();

private:
    void makeStatusItem();
    // The tray icon follows the take: the recording look while one is recording or paused.
    void showRecordingState(bool recording);
    void applyUpdateSettings();
    void statusItemClicked(QSystemTrayIcon::ActivationReason reason);
    PopoverWindow* makePopover();
    void wireRecorder();
    // The windows that step aside for a take: the popovers and the first-run window.
    void stepAsideForTake();
    void registerShortcut();
    void popoverDidClose();
    QRect statusItemAnchor() const;
    void showAbout();
    struct ImportFailure {
        std::string name; // the bundle's file name, escaped
        std::string reason;
    };
    void showImportFailures(const std::vector<ImportFailure>& failures);

    WindowFactories factories_;
    QSystemTrayIcon* statusItem_ = nullptr;
    PopoverWindow* popover_ = nullptr;
    PopoverWindow* libraryPopover_ = nullptr;
    std::unique_ptr<RecorderControl> model_;
    std::unique_ptr<OnboardingWindow> onboarding_;
    QMetaObject::Connection onboardingRecordingWatch_;
    std::unique_ptr<SettingsWindow> settings_;
    std::unique_ptr<LibraryWindow> library_;
    std::unique_ptr<Updater> updater_;
    QPointer<QMenu> statusMenu_;
    QPointer<QMessageBox> importAlert_;
    QPointer<QMessageBox> aboutBox_;
};

} // namespace App
