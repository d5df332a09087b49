#include "Platform/foundation/HeapPolicy.h"
#include "Platform/foundation/StandardStreams.h"
#include "app/Modes/EntryPoint.h"
#include "app/Shell/ArgumentHiding.h"
#include "app/Shell/HandedArguments.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    Platform::HeapPolicy::apply();
    Platform::StandardStreams::holdClosed();
    // Copied, then blanked before anything else runs: a sign-in address on the command line carries a token that
    // every local user can read in /proc/<pid>/cmdline for as long as it is there. Started by pallimor-open, the
    // program has the address in a descriptor instead, never on its command line.
    std::vector<std::string> arguments(argv, argv + argc);
    App::ArgumentHiding::hideAddresses(argc, argv);
    // sysexits.h's EX_NOINPUT: the file of arguments could not be read.
    constexpr int unreadableStatus = 66;
    switch (App::HandedArguments::receive(arguments)) {
    case App::HandedArguments::Received::none:
        break;
    case App::HandedArguments::Received::taken:
        // Qt, and a relaunch that starts the program again with Qt's arguments, see the program alone.
        argc = 1;
        break;
    case App::HandedArguments::Received::refused:
        return unreadableStatus;
    }
    return App::EntryPoint::run(arguments, argc, argv);
}
