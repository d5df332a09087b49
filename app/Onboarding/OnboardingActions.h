#pragma once

// Everything a press in the first-run window can ask of its model. A view never changes itself: it calls one of
// these, and the model's next state is drawn. A default record does nothing (the render mode's).
//
// Main thread.

#include "app/System/PermissionKind.h"

#include <functional>

namespace App {

struct OnboardingActions {
    std::function<void()> google = [] {};
    std::function<void()> skipLocal = [] {};
    std::function<void(PermissionKind)> openSettings = [](PermissionKind) {};
    std::function<void()> enableCamera = [] {};
    std::function<void()> skipCamera = [] {};
    std::function<void()> back = [] {};
    std::function<void()> continueToRecord = [] {};
    std::function<void()> restart = [] {};
    std::function<void()> recordNow = [] {};
    std::function<void()> later = [] {};
    std::function<void()> startRecording = [] {};
    std::function<void()> windowClose = [] {};
    std::function<void()> windowMinimize = [] {};
};

} // namespace App
