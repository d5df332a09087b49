#include "app/Editor/Sound/VoiceoverLevel.h"

#include "app/System/MicLevelMonitor.h"

namespace App {

bool VoiceoverLevel::hear(float peak) {
    const double next = MicLevelMonitor::smoothed(value_, MicLevelMonitor::targetLevel(peak));
    if (next == value_) return false;
    value_ = next;
    return true;
}

} // namespace App
