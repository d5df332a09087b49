#pragma once

// Everything the Settings window shows, as one value, and the entries of its device menus.
//
// `SettingsData()` is a complete sample (the render fixtures start from it); the window controller starts from it
// too and overwrites every field the live window shows.

#include "app/System/DiskSpaceMonitor.h"
#include "app/Updates/UpdaterStatus.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App {

// One entry of the microphone or camera menu.
struct DeviceChoice {
    std::string id; // the device's unique id, never shown
    std::string name;
    bool operator==(const DeviceChoice&) const = default;
};

struct SettingsData {
    bool signedIn = true;
    std::string volumeName = "Home";
    DiskHealth diskHealth = DiskHealth::healthy;
    // False when the volume could not tell its free space: the disk card then says so instead of a verdict.
    bool diskSpaceKnown = true;
    std::string diskFreeLabel = "128 GB free";
    std::string diskTotalLabel = "512 GB total";
    double diskUsedFraction = 0.75;
    int64_t recordingsCount = 48;
    std::string recordingsSizeLabel = "6.4 GB";
    std::string recordingsPath = "~/Videos/Pallimor";
    int64_t oldRecordingsCount = 31;
    std::string clearBytesLabel = "4.8 GB";
    // What the last "Clear" removed, shown under the recordings until the window is closed; empty before.
    std::string clearReport;
    // Why the last change of "Launch at login" was refused, shown under its switch; empty when it was not.
    std::string launchAtLoginRefusal;
    std::string shortcutText = "Ctrl+Shift+R";
    bool shortcutConflict = false;
    std::string conflictCombo = "Ctrl+Shift+R";
    std::string suggestedCombo = "Ctrl+Shift+5";
    std::string accountName = "Robin Hale";
    std::string accountEmail = "robin.hale@example.com";
    std::string sourceName = "Display \u2014 eDP-1";
    std::string micName = "Built-in Audio Analog Stereo";
    std::string cameraName = "Integrated Camera";
    bool micHasInput = true;
    double micLevel = 0.6;
    std::vector<DeviceChoice> micOptions;
    std::optional<std::string> selectedMicID;
    std::vector<DeviceChoice> cameraOptions;
    std::optional<std::string> selectedCameraID;
    UpdaterStatus updateStatus = UpdaterStatus::upToDate("1.4.0", "today at 9:41 AM");
    bool isChecking = false;
    // The command that installs a downloaded, verified update; empty while none is staged. The program never
    // runs what it downloads: the user does, with this command.
    std::string stagedInstallCommand;

    // The avatar's text: the first characters of the first two space-separated words of the name, upper-cased;
    // the first two characters of the e-mail address when the name has no words.
    std::string accountInitials() const;
    // The preferred device's name while it is listed, else the system default device's.
    std::string micMenuLabel() const;
    std::string cameraMenuLabel() const;

    bool operator==(const SettingsData&) const = default;
};

} // namespace App
