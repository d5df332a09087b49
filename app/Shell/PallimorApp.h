#pragma once

// The menu-bar application: what `pallimor` starts when no command-line mode claims its arguments.
//
// A start while the application already runs for this user hands its items (files, "pallimor:" addresses) to
// the running one and exits 0. Otherwise this process becomes the application: it makes the delegate, queues
// the command line's items and runs the event loop; launching finishes on the loop's first turn, or, for a start
// by the session bus, at the bus's request (ApplicationLaunch).

#include <string>
#include <vector>

namespace App::PallimorApp {

// `arguments` are the command line as it was; `argv` may have been blanked since (ArgumentHiding). Runs until the
// application quits; returns the process's exit status.
int run(const std::vector<std::string>& arguments, int argc, char** argv);

} // namespace App::PallimorApp
