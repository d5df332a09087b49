#pragma once

// Texts from a document kept to a length where they are read: a name or a caption another program wrote can be of
// any length, and a crafted one of megabytes is copied into every value that shows it.

#include <cstddef>
#include <string>

namespace Editor {

// `text` cut at the last whole character (grapheme cluster) that fits in `maximumLength` UTF-16 code units (as the
// windows count them); shorter texts are returned as they are. Invalid UTF-8 is kept as the replacement character
// only in a text that is cut.
std::string clampedText(const std::string& text, std::size_t maximumLength);

} // namespace Editor
