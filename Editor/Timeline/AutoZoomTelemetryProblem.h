#pragma once

// Why automatic zooms could not be generated for a recording: its pointer track (`<base>.cursor.json`) is not
// there, or is there and cannot be read or decoded. The edit driver publishes it; the editor shows its message.

#include <string>

namespace Editor {

enum class AutoZoomTelemetryProblem { missing, unreadable };

// The sentence the editor shows for the problem.
const std::string& message(AutoZoomTelemetryProblem problem);

} // namespace Editor
