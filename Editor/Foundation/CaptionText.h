#pragma once

// Text rules shared by the caption layout, the transcript document and the WebVTT writer. A caption's length is
// what a reader counts: user-perceived characters (extended grapheme clusters), never bytes or UTF-16 units, so a
// family emoji or an accented letter made of two code points counts once. Safe from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Editor::CaptionText {

// The number of grapheme clusters of a UTF-8 text.
int64_t length(const std::string& text);
// The length of a simple text: one made only of printable ASCII and of Latin-1 and Latin Extended letters (up to
// U+02FF), each a cluster of its own whatever stands around it, so its length is its code points and needs no
// segmenting. None for any other text.
std::optional<int64_t> simpleLength(const std::string& text);
// The texts with one space between neighbours.
std::string joined(const std::vector<std::string>& texts);
// The pieces of a text between runs of Unicode white space (line breaks included); no empty pieces.
std::vector<std::string> tokens(const std::string& text);
// Whether the last user-perceived character is ".", "?" or "!".
bool endsSentence(const std::string& text);
// Every control character (C0, DEL, C1) and the line and paragraph separators replaced by a space: a text that
// then sits on one line of a line-based file cannot end that line, or add lines, whatever it held.
std::string singleLine(const std::string& text);

} // namespace Editor::CaptionText
