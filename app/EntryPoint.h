#pragma once

namespace App {

// Offers the first command-line argument to each command-line mode in order; the first that claims it runs to
// completion and its status is the process's. With no claimed argument the application would start.
struct EntryPoint {
    static int run(int argc, char** argv);
};

} // namespace App
