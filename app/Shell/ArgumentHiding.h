#pragma once

// A "pallimor:" address on the command line (the sign-in callback a desktop without D-Bus activation starts the
// program with) carries a token, and every local user can read a process's arguments in /proc/<pid>/cmdline. That
// file reads the process's own argument memory, so `main` copies the arguments and blanks the addresses there
// first, before any mode, logging or Qt object is set up. What stays readable is beyond the process: the address
// for the time between exec and `main` (the loader, a quarter of a second or more), and the command line of whatever
// started it (an opener such as xdg-open). The desktop entry therefore runs `pallimor-open`
// (app/Launcher/pallimor-open.c), which blanks the address within its own first instructions and hands it to this
// program through a descriptor (HandedArguments.h); this blanking serves a start by hand.

namespace App::ArgumentHiding {

// Overwrites each "pallimor:" address among argv[1..argc-1] with zero bytes, in place; other arguments stay.
void hideAddresses(int argc, char** argv);

} // namespace App::ArgumentHiding
