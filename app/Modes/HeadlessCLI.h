#pragma once

#include "CaptureEngine/Coordinator/ScreenCapturing.h"

#include <string>
#include <vector>

namespace App {

// `pallimor record …` records one take with no window at all, through the same coordinator as the application,
// and prints the files it wrote; `pallimor recover --dir <folder>` lists the interrupted takes of a folder and
// changes nothing. Results go to standard output, errors to standard error; the return value is the exit status.
struct HeadlessCLI {
    static const std::vector<std::string>& words();
    static bool shouldRun(const std::vector<std::string>& arguments);
    // The full argument list, the executable's path first. Runs on the main thread until the mode is done.
    static int run(const std::vector<std::string>& arguments);

    // The full argument list. Makes a QCoreApplication when there is none and pumps its event loop until the
    // take's outcome is reported. `capturerFactory` empty: the real screen capturer.
    static int runRecord(const std::vector<std::string>& arguments,
                         CaptureEngine::ScreenCapturerFactory capturerFactory = {});
    // The arguments after "recover". Blocks while the folder is swept.
    static int runRecover(const std::vector<std::string>& arguments);
};

} // namespace App
