#pragma once

#include <string>

namespace App {

// A line as it may reach a terminal: file names can hold any bytes, and an escape sequence or a newline in
// one must not act on the terminal or fake a line. Control characters (C0, DEL, C1) become "\n", "\t", "\r"
// or "\xNN" (a C1 control as its two UTF-8 bytes), as does a byte that is not valid UTF-8; a bidirectional
// embedding, override or isolate becomes "\uNNNN"; the rest is kept. Also for any text from outside (a
// server's message) that reaches a terminal.
std::string printableText(const std::string& text);

} // namespace App
