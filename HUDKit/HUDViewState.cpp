#include "HUDKit/HUDViewState.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace HUDKit {

using Phase = CaptureEngine::RecordingCoordinator::Phase;

const HUDViewState HUDViewState::hidden{};

HUDViewState HUDViewState::make(Phase phase, double elapsedSeconds, bool micOn, double micLevel, bool micInputMissing) {
    HUDViewState state;
    state.visible = phase == Phase::recording || phase == Phase::paused;
    state.mode = phase == Phase::paused ? Mode::paused : Mode::recording;
    if (state.visible) {
        state.micMeterVisible = micOn && !micInputMissing;
        state.micInputMissing = micOn && micInputMissing;
    }
    state.elapsedText = timeText(elapsedSeconds);
    state.micLevel = micLevel;
    return state;
}

std::string HUDViewState::timeText(double seconds) {
    // 2^63: the first value a 64-bit integer cannot hold.
    constexpr double limit = 9223372036854775808.0;
    const int64_t whole = (std::isfinite(seconds) && seconds > 0 && seconds < limit) ? int64_t(seconds) : 0;
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(whole / 60),
                  static_cast<long long>(whole % 60));
    return text;
}

} // namespace HUDKit
