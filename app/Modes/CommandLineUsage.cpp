#include "app/Modes/CommandLineUsage.h"

#include "PallimorCloud/Account/AuthFlow.h"
#include "app/Common/PrintableText.h"
#include "app/Shell/ApplicationLaunch.h"
#include "app/Updates/AppVersion.h"

#include <cstdio>

namespace App::CommandLineUsage {

const char* usageText() {
    return "usage: pallimor [file.pallimor | pallimor://address]...\n"
           "  Starts the application on the X display (DISPLAY), or hands the items to the running one.\n"
           "Recording without a window:\n"
           "  pallimor record --duration <seconds> --output <path.mp4> [--mic] [--mic-device <uniqueID>]\n"
           "      [--system-audio] [--facecam] [--no-telemetry] [--display <displayID>]\n"
           "      [--pause-after <s> --pause-duration <s>]\n"
           "  pallimor recover --dir <directory>\n"
           "Cloud account and uploads (each takes --profile <name>):\n"
           "  pallimor login | logout | whoami | status [--resume] | resume [--force]\n"
           "  pallimor upload <file.mp4> [--title <title>] [--no-thumb]\n"
           "Developer modes:\n"
           "  pallimor render-popover [folder] [--live]\n"
           "  pallimor render-onboarding | render-library | render-settings [folder]\n"
           "  pallimor author-e1-fixture [folder]\n"
           "  pallimor render-editor [folder] [--fixture <file>] [--compact] [--verify]\n"
           "  pallimor open-editor [movie or folder] [--duration <seconds>] [--silent]\n"
           "  pallimor verify-display | verify-area [display index]\n"
           "  pallimor area-overlay [--duration <seconds>]\n"
           "  pallimor facecam-contention [--dir <folder>] [--duration <seconds>] [--cycles <n>]\n"
           "  pallimor facecam-bubble-proof [--dir <folder>] [--duration <seconds>]\n"
           "Options:\n"
           "  --help, -h    print this text        --version    print the version\n";
}

std::string versionLine() { return "pallimor " + appVersion(); }

namespace {

bool isHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

bool namesSomething(const std::filesystem::path& workingFolder, const std::string& word) {
    std::error_code error;
    return std::filesystem::exists(workingFolder / word, error);
}

} // namespace

std::optional<std::string> unknownArgument(const std::vector<std::string>& arguments,
                                           const std::filesystem::path& workingFolder) {
    // What the session bus's service file starts; it comes alone.
    if (ApplicationLaunch::isServiceStart(arguments)) return std::nullopt;
    for (size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // What a session manager adds when it starts the application again; Qt takes it with its value.
        if (argument == "-session" && index + 1 < arguments.size()) {
            ++index;
            continue;
        }
        if (argument.starts_with('-')) return "pallimor: unknown option '" + printableText(argument) + "'";
        if (argument.empty() || PallimorCloud::AuthFlow::isCallbackArgument(argument)) continue;
        bool looksLikeAnItem = argument.find_first_of("/.:") != std::string::npos;
        if (!looksLikeAnItem && !namesSomething(workingFolder, argument)) {
            return "pallimor: unknown mode '" + printableText(argument) + "'";
        }
    }
    return std::nullopt;
}

std::optional<int> answer(const std::vector<std::string>& arguments) {
    if (arguments.size() >= 2 && isHelp(arguments[1])) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (arguments.size() >= 2 && arguments[1] == "--version") {
        std::printf("%s\n", versionLine().c_str());
        return 0;
    }
    std::error_code error;
    auto workingFolder = std::filesystem::current_path(error);
    if (auto unknown = unknownArgument(arguments, workingFolder)) {
        std::fprintf(stderr, "%s\n%s", unknown->c_str(), usageText());
        return usageStatus;
    }
    return std::nullopt;
}

} // namespace App::CommandLineUsage
