#pragma once

// "render-onboarding [folder]": draws the first-run window in each of its sample steps, light then dark, at two
// pixels per point on the offscreen platform, into "build/onboarding-shots" unless a folder is given, as
// "onboarding-<name>-<light|dark>.png", and prints "rendered <n> onboarding screenshots → <folder>". Each state
// is made by the window's own state function, so the images carry exactly the texts the real window shows.
//
// Exit status: 0, or 73 when not one image could be written (the reason is on standard error).

#include "app/Modes/WindowRenderMode.h"
#include "app/Onboarding/OnboardingState.h"

#include <string>
#include <string_view>
#include <vector>

namespace App {

class OnboardingRenderCLI {
public:
    static constexpr std::string_view word = "render-onboarding";
    static constexpr const char* defaultFolder = "build/onboarding-shots";

    struct Row {
        const char* name;
        OnboardingStep step;
        OnboardingAccount account;
    };
    // The ten sample steps, in rendering order; the camera is always `needed`.
    static const std::vector<Row>& rows();

    static bool shouldRun(const std::vector<std::string>& arguments);
    static int run(const std::vector<std::string>& arguments);

    // No padding; (199, 196, 190) behind the light images, (12, 11, 10) behind the dark.
    static WindowRenderMode mode();
    static std::vector<WindowRenderMode::Fixture> fixtures();
};

} // namespace App
