#include "app/Modes/EntryPoint.h"
#include "app/Shell/ArgumentHiding.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Copied, then blanked before anything else runs: a sign-in address on the command line carries a token that
    // every local user can read in /proc/<pid>/cmdline for as long as it is there.
    std::vector<std::string> arguments(argv, argv + argc);
    App::ArgumentHiding::hideAddresses(argc, argv);
    return App::EntryPoint::run(arguments, argc, argv);
}
