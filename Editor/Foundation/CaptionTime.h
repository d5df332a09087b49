#pragma once

// Times of captions and transcripts as whole milliseconds, rounded half away from zero: the form of every id and
// of every time written into a caption file.

#include <cstdint>

namespace Editor::CaptionTime {

// Seconds as whole milliseconds; held to the 64-bit range (a time read from a file may be absurdly large), and 0
// for a value that is not a number.
int64_t milliseconds(double seconds);
// Seconds rounded to whole milliseconds, still in seconds.
double roundedToMilliseconds(double seconds);

} // namespace Editor::CaptionTime
