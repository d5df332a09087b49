#pragma once

// The small file that lies beside a voiceover take from just before its sound is recorded until the take is saved
// with the project. While it exists the take is not part of the saved project, so a project that opens and finds
// one recovers the take (or gives it up) instead of losing it silently.
//
// The file is one compact JSON object, {"name": …, "start": …}, written in that member order; a reader looks the
// members up by key and ignores any others. Pure values; safe from any thread.

#include <optional>
#include <string>

namespace Editor {

struct VoiceoverTakeMarker {
    std::string name; // becomes the display name of the voiceover source
    double start = 0; // output seconds at which the take's clip begins; 0 or more

    // Throws Platform::JsonError(notFinite) for a start that no JSON number can hold.
    std::string encoded() const;
    // Nothing for text that is not JSON, or lacks "name" (a string) or "start" (a finite number).
    static std::optional<VoiceoverTakeMarker> decoded(const std::string& bytes);

    bool operator==(const VoiceoverTakeMarker&) const = default;
};

} // namespace Editor
