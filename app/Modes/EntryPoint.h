#pragma once

#include "app/Modes/CommandLineMode.h"

#include <string>
#include <vector>

namespace App {

// Offers the argument list to each command-line mode in a fixed order; the first that claims it runs to
// completion and its status is the process's. Unclaimed arguments that ask for help or the version, or that the
// application could not open, are answered by CommandLineUsage; otherwise the application starts.
struct EntryPoint {
    // The modes in the order they are asked.
    static const std::vector<CommandLineMode>& modes();
    // The mode that claims the arguments, or null when the application should start.
    static const CommandLineMode* claimingMode(const std::vector<std::string>& arguments);
    // `arguments` are the command line as main found it; `argv` may have been blanked since (ArgumentHiding) and
    // is what the application's Qt objects are made with.
    static int run(const std::vector<std::string>& arguments, int argc, char** argv);
};

} // namespace App
