#pragma once

// The arguments `pallimor-open` hands on. The desktop entry runs that launcher for addresses and bundles; when it was
// given a "pallimor:" address (a sign-in callback with its token) it starts this program with one argument,
// "--arguments-from-fd=N", and puts every argument it was given, each ended by a zero byte, in the file open as
// descriptor N (an anonymous memory file), so the address never stands on this program's command line, which every
// local user can read in /proc/<pid>/cmdline.
//
// Main thread, before anything else of the program is set up.

#include <string>
#include <vector>

namespace App::HandedArguments {

inline constexpr const char* option = "--arguments-from-fd=";

enum class Received {
    none,    // not started that way: the arguments are the command line's
    taken,   // the handed arguments now follow the program's path
    refused, // the option named no readable file of arguments; a line on standard error says why
};

// When `arguments` are the program's path and the option alone: reads the file through the shared reader (a regular
// file, capped), closes the descriptor, and replaces the option by what the file held.
Received receive(std::vector<std::string>& arguments);

} // namespace App::HandedArguments
