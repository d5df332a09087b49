#include "app/EntryPoint.h"

#include "app/AreaOverlayCLI.h"
#include "app/CameraContentionCLI.h"
#include "app/CloudCLI.h"
#include "app/CommandLineUsage.h"
#include "app/DeveloperMode.h"
#include "app/EditorFixtureCLI.h"
#include "app/EditorRenderCLI.h"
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

int EntryPoint::run(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    if (const CommandLineMode* mode = claimingMode(arguments)) {
        int status = mode->run(arguments);
        std::fflush(stdout);
        std::fflush(stderr);
        return status;
    }
    // --help, --version and a word that is no mode and nothing to open are answered here, without a display.
    if (auto status = CommandLineUsage::answer(arguments)) {
        std::fflush(stdout);
        return *status;
    }
    // Files and "pallimor:" addresses (the browser's sign-in callback) go to the application too.
    return PallimorApp::run(argc, argv);
}

} // namespace App
