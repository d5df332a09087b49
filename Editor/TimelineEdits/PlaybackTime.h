#pragma once

#include <string>

namespace Editor {

// A time as whole minutes and two-digit seconds ("0:05", "1:05", "62:05": no hours field), truncated towards
// zero; a negative, infinite or NaN time gives "0:00". Independent of the locale; safe from any thread.
std::string formatPlaybackTime(double seconds);

} // namespace Editor
