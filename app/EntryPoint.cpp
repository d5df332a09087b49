#include "app/EntryPoint.h"

#include "app/AreaOverlayCLI.h"
#include "app/CameraContentionCLI.h"
#include "app/CloudCLI.h"
#include "app/DeveloperMode.h"
#include "app/EditorFixtureCLI.h"
#include "app/FacecamBubbleProofCLI.h"
#include "app/HeadlessCLI.h"
#include "app/OnboardingRenderCLI.h"
#include "app/OpenEditorCLI.h"
#include "app/PallimorApp.h"
#include "app/PopoverRenderCLI.h"
#include "app/ProjectLibraryRenderCLI.h"
#include "app/SettingsRenderCLI.h"
#include "app/VerifyAreaCLI.h"
#include "app/VerifyDisplayCLI.h"

#include <cstdio>

namespace App {
namespace {

// Sysexits' EX_UNAVAILABLE: the mode exists but this build cannot serve it.
constexpr int unavailableStatus = 69;

CommandLineMode unavailable(std::string name, std::vector<std::string> words) {
    return {std::move(name), std::move(words), [](const std::vector<std::string>& arguments) {
                std::fprintf(stderr, "pallimor: %s is not available in this build\n", arguments[1].c_str());
                return unavailableStatus;
            }};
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
        unavailable("EditorRenderCLI", {"render-editor"}),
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

int EntryPoint::run(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    if (const CommandLineMode* mode = claimingMode(arguments)) {
        int status = mode->run(arguments);
        std::fflush(stdout);
        std::fflush(stderr);
        return status;
    }
    // Files and "pallimor:" addresses (the browser's sign-in callback) go to the application too.
    return PallimorApp::run(argc, argv);
}

} // namespace App
