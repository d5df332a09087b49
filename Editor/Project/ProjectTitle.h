#pragma once

// A project's title comes from outside as often as from the user: a bundle's manifest, a document or an index
// entry that another program wrote. Every title is clamped where it is read, so a title of millions of characters
// never reaches a window (laying it out froze the library for seconds, at each refresh), and loses its control
// characters there, so no NUL, newline or bidirectional override reaches a window or a file name made from it.

#include <string>

namespace Editor::ProjectTitle {

// Characters (UTF-16 code units, as the windows count them) a title keeps at most.
inline constexpr int maximumLength = 300;

// The title without its control characters (Platform::NameFromWords::withoutControls), cut at the last whole
// character (grapheme cluster) that fits in `maximumLength`; shorter titles are returned as they are. Invalid UTF-8 is
// kept as the replacement character only in a title that is cut.
std::string clamped(const std::string& title);

} // namespace Editor::ProjectTitle
