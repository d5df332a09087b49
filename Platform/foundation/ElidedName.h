#pragma once

// Names from outside in a sentence a person reads: a bundle's or a file's name, a path, a title, an address, a device's
// name. Any of them can be of any length (a 30 MB address handed over the session bus made an alert lay out gigabytes
// of glyphs and froze the application for minutes), so an alert or a message shows a long one as its beginning and
// its end with an ellipsis between them. The cut falls between whole characters (grapheme clusters), never inside
// one; and since only the two ends are looked at, eliding a name of any size costs what the shown part costs.
//
// Safe from any thread.

#include <cstddef>
#include <string>

namespace Platform {

// As many characters (UTF-16 code units, as the windows count them) as a name keeps in a sentence: a file's name
// seldom has more, and two of them still fit on an alert's line or two.
inline constexpr std::size_t elidedNameLength = 80;

// A path: one the system opens is shorter than PATH_MAX bytes, so only a made-up one is cut.
inline constexpr std::size_t elidedPathLength = 4096;

// `name` itself when it has at most `maximumLength` UTF-16 code units; otherwise its beginning, "…" and its end, in
// at most that many units, as valid UTF-8. A grapheme cluster longer than either half is left out whole.
std::string elidedName(const std::string& name, std::size_t maximumLength = elidedNameLength);

// `elidedName(name)` between curly double quotes, as a sentence shows a name: “name”.
std::string quotedElidedName(const std::string& name);

} // namespace Platform
