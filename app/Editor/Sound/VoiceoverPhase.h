#pragma once

// Where a voiceover take stands: idle, counting in (3, 2, 1), recording, or being saved.

namespace App {

struct VoiceoverPhase {
    enum class Kind { idle, countdown, recording, saving };
    Kind kind = Kind::idle;
    int secondsLeft = 0; // countdown: 3, 2 or 1
    bool operator==(const VoiceoverPhase&) const = default;
    static VoiceoverPhase countdown(int seconds) { return {Kind::countdown, seconds}; }
};

} // namespace App
