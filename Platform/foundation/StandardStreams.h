#pragma once

namespace Platform::StandardStreams {

// Gives each standard stream that the program was started without (`pallimor … >&-`) a stand-in, so that no file
// the program opens later takes its number: the C library hands out the lowest free descriptor, so the first thing
// opened (a wake-up descriptor of the event loop, a socket, the movie being written) would otherwise become standard
// output and receive the command's lines. The stand-in is /dev/null opened the other way (standard input for
// writing, the outputs for reading), so the stream still fails as a closed one does, and a command whose output is
// closed says so and exits as it would with any output it cannot write. Children inherit it the same. Call first
// thing in `main`, before anything opens a file. Never throws; a refusal leaves the number free.
void holdClosed();

} // namespace Platform::StandardStreams
