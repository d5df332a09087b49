#include "app/Common/TerminalLine.h"

#include <cstdio>

namespace App::TerminalLine {

void print(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

} // namespace App::TerminalLine
