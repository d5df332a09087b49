#include "app/Modes/EntryPoint.h"

#include "app/Modes/AreaOverlayCLI.h"
#include "app/Modes/CameraContentionCLI.h"
#include "app/Modes/CloudCLI.h"
#include "app/Modes/CommandLineUsage.h"
#include "app/Modes/DeveloperMode.h"
#include "app/Modes/EditorFixtureCLI.h"
#include "app/Modes/EditorRenderCLI.h"
#include "app/Modes/FacecamBubbleProofCLI.h"
#include "app/Modes/HeadlessCLI.h"
#include "app/Modes/OnboardingRenderCLI.h"
#include "app/Modes/OpenEditorCLI.h"
#include "app/Modes/PopoverRenderCLI.h"
#include "app/Modes/ProjectLibraryRenderCLI.h"
#include "app/Modes/SettingsRenderCLI.h"
#include "app/Modes/VerifyAreaCLI.h"
#include "app/Modes/VerifyDisplayCLI.h"
#include "app/Shell/PallimorApp.h"

#include <csignal>
#include <cstdio>

namespace App {
namespace {

// sysexits.h's EX_IOERR: the command's own output could not be written.
constexpr int outputLostStatus = 74;

// A command's lines that could not be written (its reader gone, or its file full) fail the command, and say so where
// it can still be read; a status the command failed with already stays.
int withOutputWritten(int status) {
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    std::fflush(stderr);
    if (written) return status;
    std::fputs("pallimor: could not write to standard output; lines of this command were lost\n", stderr);
    return status == 0 ? outputLostStatus : status;
}

} // namespace

const std::vector<CommandLineMode>& EntryPoint::modes() {
    static const std::vector<CommandLineMode> table = {
        {"HeadlessCLI", HeadlessCLI::words(),
         [](const std::vector<std::string>& arguments) { return HeadlessCLI::run(arguments); }},
        {"CloudCLI", CloudCLI::words(),
         [](const std::vector<std::string>& arguments) { return CloudCLI::run(arguments); }},
        developerMode<PopoverRenderCLI>("PopoverRenderCLI"),
        developerMode<OnboardingRenderCLI>("OnboardingRenderCLI"),
        developerMode<SettingsRenderCLI>("SettingsRenderCLI"),
        developerMode<ProjectLibraryRenderCLI>("ProjectLibraryRenderCLI"),
        developerMode<EditorFixtureCLI>("EditorFixtureCLI"),
        developerMode<EditorRenderCLI>("EditorRenderCLI"),
        developerMode<OpenEditorCLI>("OpenEditorCLI"),
        developerMode<VerifyDisplayCLI>("VerifyDisplayCLI"),
        developerMode<VerifyAreaCLI>("VerifyAreaCLI"),
        developerMode<AreaOverlayCLI>("AreaOverlayCLI"),
        developerMode<CameraContentionCLI>("CameraContentionCLI"),
        developerMode<FacecamBubbleProofCLI>("FacecamBubbleProofCLI"),
    };
    return table;
}

const CommandLineMode* EntryPoint::claimingMode(const std::vector<std::string>& arguments) {
    for (const auto& mode : modes())
        if (mode.shouldRun(arguments)) return &mode;
    return nullptr;
}

int EntryPoint::run(const std::vector<std::string>& arguments, int argc, char** argv) {
    // Output piped into a reader that ends first (`| head`, `| true`) is a failed write the command reports, not a
    // signal that ends it half-way, with the take it was finishing and its last lines. The same holds for the answers
    // to --help, --version and a word that is no mode, which need no display either.
    auto previousPipeAction = std::signal(SIGPIPE, SIG_IGN);
    if (const CommandLineMode* mode = claimingMode(arguments)) return withOutputWritten(mode->run(arguments));
    if (auto status = CommandLineUsage::answer(arguments)) return withOutputWritten(*status);
    // Files and "pallimor:" addresses (the browser's sign-in callback) go to the application, which keeps the signal
    // as it was given.
    std::signal(SIGPIPE, previousPipeAction);
    return PallimorApp::run(arguments, argc, argv);
}

} // namespace App
