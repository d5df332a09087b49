#pragma once

// A line for the person at the terminal, on standard error: why the application will not start, or what a window
// would have said when there is none to show it in. Such a line is the program's answer, printed whatever the log
// rules say; everything else the application reports goes to its room's log category (AppLog.h).

#include <string>

namespace App::TerminalLine {

// Writes `line` and a line break. Any thread.
void print(const std::string& line);

} // namespace App::TerminalLine
