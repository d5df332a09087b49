#pragma once

#include <string>

namespace TestSupport {

// Divides the screen of an X display into `count` RandR monitors side by side, of equal width, the first one
// primary and holding the screen's output (so the output's own monitor gives way to it): what `xrandr
// --setmonitor` makes, for tests that need several displays on one virtual server. Throws std::runtime_error when
// the server refuses.
void splitIntoMonitors(const std::string& displayName, int count);

} // namespace TestSupport
