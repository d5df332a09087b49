#pragma once

// `pallimor login|logout|whoami|upload|resume|status`: the cloud account and its uploads from the command line,
// on the same keyring token, pending-upload folder and service as the application, so an upload started here is
// finished by the application at its next launch and the other way round. Results go to standard output, errors
// and warnings to standard error (each beginning with "pallimor: "); the return value is the exit status.

#include "app/Modes/CloudExitStatus.h"

#include <string>
#include <vector>

namespace App {

// Its exit statuses are the commands' (`CloudCLI::success`, ...).
struct CloudCLI : CloudExitStatus {
    static const std::vector<std::string>& words();
    static bool shouldRun(const std::vector<std::string>& arguments);
    // The full argument list, the executable's path first. Main thread; returns when the command is done.
    static int run(const std::vector<std::string>& arguments);

    // The arguments without each "--profile" and its value, which becomes the scope of this process; a later one
    // wins, and a "--profile" without a value is kept as an ordinary argument.
    static std::vector<std::string> extractProfile(const std::vector<std::string>& arguments);

    static int runLogin(const std::vector<std::string>& arguments);
    static int runLogout();
    static int runWhoami();
};

} // namespace App
