#pragma once

// The program's version, as releases are compared and as the program states it.

#include <string>

namespace App {

// The version built into the program, "1.0.0" when none was.
std::string appVersion();

} // namespace App
