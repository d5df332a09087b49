#include "Editor/Timeline/AutoZoomTelemetryProblem.h"

namespace Editor {

const std::string& message(AutoZoomTelemetryProblem problem) {
    static const std::string missing =
        "This recording has no pointer track, so auto-zoom can't find moments. Add zooms by hand.";
    static const std::string unreadable =
        "This recording's pointer track couldn't be read, so auto-zoom can't find moments. Add zooms by hand.";
    return problem == AutoZoomTelemetryProblem::missing ? missing : unreadable;
}

} // namespace Editor
