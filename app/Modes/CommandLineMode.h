#pragma once

#include <functional>
#include <string>
#include <vector>

namespace App {

// One headless mode of the executable. A mode claims the arguments when the second one (index 1) is exactly one
// of its words; it then runs to completion on the main thread and its status becomes the process's.
struct CommandLineMode {
    std::string name;
    std::vector<std::string> words;
    std::function<int(const std::vector<std::string>& arguments)> run;

    bool shouldRun(const std::vector<std::string>& arguments) const;
};

} // namespace App
