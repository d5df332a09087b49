#pragma once

// "area-overlay [--duration seconds]": the area take end to end. Shows the recorder's own area overlay on every
// display; on Start it prints the area as the overlay hands it back and the capture rectangle and output size the
// capture engine predicts (1080p rule), records the area (4 s unless told) at native resolution into
// "build/area-overlay/recorded.mp4", and prints the size ffprobe measures in the file. It prints both sizes and
// compares nothing. Esc records nothing.
//
// Exit status: 0 after a cancel or a completed take, 70 when the take failed or was discarded.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace App {

class AreaOverlayCLI {
public:
    static constexpr std::string_view word = "area-overlay";
    static constexpr double defaultDuration = 4.0;

    static bool shouldRun(const std::vector<std::string>& arguments);
    static int run(const std::vector<std::string>& arguments);

    // The "--duration" value when it is a positive number, else the default.
    static double duration(const std::vector<std::string>& arguments);
    // "WxH" as ffprobe prints it (surrounding white space allowed), else nothing.
    static std::optional<std::pair<int, int>> parseDimensions(const std::string& text);
};

} // namespace App
