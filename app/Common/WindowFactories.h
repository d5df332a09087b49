#pragma once

// How the menu-bar controller gets its windows. The controller decides when a window is made, shown, refreshed
// or closed; what the window is comes from one factory each, handed to the controller when it is made. So a real
// window replaces a stand-in without a change to the controller.
//
// Main thread, everything.

#include "app/Common/ProjectLibraryToast.h"
#include "app/Common/SettingsTab.h"

#include <QCoroTask>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace App {

class RecorderControl;
class Updater;

// What a popover's content can ask of its owner besides the recorder.
struct PopoverHooks {
    std::function<void()> openSettings;
    std::function<void()> openLibrary;
};

// The library window as the controller drives it.
class LibraryWindow {
public:
    virtual ~LibraryWindow() = default;
    // The top-level window; owned by this object.
    virtual QWidget* window() = 0;
    // Reads the project store again.
    virtual void refresh() = 0;
    // Shows the notice of a take that ended unexpectedly.
    virtual void rebuild(const ProjectLibraryToast& toast) = 0;
};

struct LibraryHooks {
    std::function<void(const std::string& projectId)> openProject;
    // Brings the project's editor forward when one is open; opens nothing.
    std::function<void(const std::string& projectId)> presentProject;
    // A project was renamed to `title`: an editor open on it follows.
    std::function<void(const std::string& projectId, const std::string& title)> renamed;
    // A project is about to be deleted: its editor closes; resumes once it has (at once without one).
    std::function<QCoro::Task<void>(std::string projectId)> closeProject;
    // The rectangle of the library's record button, in the window content's top-left-origin coordinates.
    std::function<void(const QRect& button)> startRecording;
    std::function<void()> manageStorage;
    // The window was closed by the user.
    std::function<void()> onClose;
    // Shown once in the window: why it is there (no system tray to hold the application's icon).
    std::optional<QString> notice;
};

class SettingsWindow {
public:
    virtual ~SettingsWindow() = default;
    // Shows the window on `tab` and brings it forward.
    virtual void show(SettingsTab tab) = 0;
};

class OnboardingWindow {
public:
    virtual ~OnboardingWindow() = default;
    // Sizes and centres the window and shows it.
    virtual void show() = 0;
    // Records that the first run was completed and hides the window.
    virtual void finish() = 0;
    // Hides the window for a take that is starting, however it was asked for; the first run stays to be finished.
    virtual void stepAside() = 0;
    // Shows the window again where it was, with the keyboard, when it stepped aside for a start that ended without a
    // take; nothing when it did not (it was closed, or not showing, or the first run was finished since).
    virtual void comeBack() = 0;
    // Shown and not finished.
    virtual bool isLive() const = 0;
    // Called by the window's recording step; set by the controller.
    std::function<void()> startRecording;
};

struct WindowFactories {
    // The recorder the controller owns.
    std::function<std::unique_ptr<RecorderControl>()> recorder;
    // The content of a popover (the tray's and the library's); owned by the popover it is put in.
    std::function<QWidget*(RecorderControl& recorder, PopoverHooks hooks)> popoverContent;
    std::function<std::unique_ptr<LibraryWindow>(LibraryHooks hooks)> library;
    // Made with the application's updater, whose status it shows and whose actions it calls.
    std::function<std::unique_ptr<SettingsWindow>(Updater& updater)> settings;
    std::function<std::unique_ptr<OnboardingWindow>()> onboarding;
};

} // namespace App
