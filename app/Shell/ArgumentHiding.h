#pragma once

// A "pallimor:" address on the command line (the sign-in callback a desktop without D-Bus activation starts the
// program with) carries a token, and every local user can read a process's arguments in /proc/<pid>/cmdline. That
// file reads the process's own argument memory, so once the arguments are copied the addresses are blanked there,
// before anything else is done.

namespace App::ArgumentHiding {

// Overwrites each "pallimor:" address among argv[1..argc-1] with zero bytes, in place; other arguments stay.
void hideAddresses(int argc, char** argv);

} // namespace App::ArgumentHiding
