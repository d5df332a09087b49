#include "app/Modes/CommandLineMode.h"

#include <algorithm>

namespace App {

bool CommandLineMode::shouldRun(const std::vector<std::string>& arguments) const {
    return arguments.size() >= 2 && std::find(words.begin(), words.end(), arguments[1]) != words.end();
}

} // namespace App
