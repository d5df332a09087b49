#pragma once

// What the next take records: the display, window or area, the microphone, the system's sound and the camera,
// and the defaults they start from. The microphone is on when its permission is granted until the user sets it;
// the display is the one under the pointer (else the main one) until the user chooses one, and the main one
// again when the chosen one goes away. The user's default microphone and camera come from the preferences.
//
// Setting a choice changes only the choice: whoever sets it publishes the change (the popover model does). Main
// thread only.

#include "app/Recorder/RecorderServices.h"
#include "app/System/PermissionsService.h"
#include "app/System/SourceMode.h"

#include <cstdint>
#include <optional>

namespace App {

class SourceChoice {
public:
    explicit SourceChoice(RecorderServices services);

    SourceMode mode() const { return mode_; }
    void setMode(SourceMode mode) { mode_ = mode; }
    std::optional<uint32_t> selectedDisplayID() const { return selectedDisplayID_; }
    // The user's choice of a display (`userChoseDisplay` becomes true).
    void selectDisplay(uint32_t displayID);
    std::optional<uint32_t> selectedWindowID() const { return selectedWindowID_; }
    void selectWindow(std::optional<uint32_t> windowID) { selectedWindowID_ = windowID; }
    // The window a take of the current mode records: the selected one in window mode, none otherwise.
    std::optional<uint32_t> windowForTake() const;
    bool userChoseDisplay() const { return userChoseDisplay_; }

    bool micOn() const { return micOn_; }
    // The user's own setting: the permission no longer decides it.
    void setMic(bool on);
    // Unless the user set the microphone, it is on exactly when its permission is granted; whether it followed.
    bool followMicPermission(PermissionState microphone);
    bool systemAudioOn() const { return systemAudioOn_; }
    void setSystemAudio(bool on) { systemAudioOn_ = on; }
    bool cameraOn() const { return cameraOn_; }
    void setCamera(bool on) { cameraOn_ = on; }

    // The preferences' default microphone and camera, handed to their monitors.
    void applyMicDefault();
    void applyCameraDefault();
    // The main display replaces a selected display that is no longer listed (and is not the user's choice). With
    // no display listed (not enumerated yet, or the X server could not be read) the choice is kept for the start
    // checks to judge.
    void repairDisplay();
    // Unless the user chose a display, selects the one under the pointer (else the main one); whether it did.
    bool offerDisplayUnderPointer();

private:
    // The listed display under the pointer, if any.
    std::optional<uint32_t> pointerDisplayID() const;

    RecorderServices services_;
    SourceMode mode_ = SourceMode::display;
    std::optional<uint32_t> selectedDisplayID_;
    std::optional<uint32_t> selectedWindowID_;
    bool userChoseDisplay_ = false;
    bool micOn_ = false;
    bool micChosenByUser_ = false;
    bool systemAudioOn_ = true;
    bool cameraOn_ = false;
};

} // namespace App
