#pragma once

// What the voiceover panel shows, as one value, and what its controls ask for. The session makes both from its
// parts; the editor's render mode makes the state from fixed values.

#include "app/Editor/Sound/VoiceoverPhase.h"
#include "app/System/MicLevelMonitor.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace App {

struct VoiceoverPanelState {
    VoiceoverPhase phase;
    std::string status = "Not started";
    std::optional<std::string> warning;
    std::optional<std::string> micError;
    std::optional<std::string> micNote;
    double level = 0;   // the meter, 0 … 1
    double elapsed = 0; // seconds of the take being recorded
    // The microphones offered, in the session's order.
    std::vector<MicLevelMonitor::MicDevice> devices;
    std::string micName;
    // The microphone in use (the chosen one, or the default input): its menu item carries the check mark.
    std::optional<std::string> micInUse;
    // The chosen microphone is not among `devices`.
    bool chosenMicDisconnected = false;
    double inputVolume = 100; // percent
    bool echoReduction = true;
    bool muteProject = true;

    bool operator==(const VoiceoverPanelState&) const = default;
};

struct VoiceoverPanelActions {
    std::function<void()> recordButton;
    std::function<void(const std::string& deviceID)> selectMic;
    std::function<void(bool on)> setEchoReduction;
    std::function<void(bool mute)> setMuteProject;
    std::function<void(double percent)> setInputVolume;
};

} // namespace App
