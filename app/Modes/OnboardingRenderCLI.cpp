#include "app/Modes/OnboardingRenderCLI.h"

#include "app/Modes/DeveloperMode.h"
#include "app/Onboarding/OnboardingView.h"

namespace App {

const std::vector<OnboardingRenderCLI::Row>& OnboardingRenderCLI::rows() {
    using S = OnboardingStep;
    using A = OnboardingAccount;
    static const std::vector<Row> list = {
        {"signin", S::signin, A::signedIn},
        {"permissions", S::permissions, A::signedIn},
        {"permissions-partial", S::permissionsPartial, A::signedIn},
        {"permissions-denied", S::permissionsDenied, A::signedIn},
        {"permissions-restart", S::permissionsRestart, A::signedIn},
        {"permissions-ready", S::permissionsReady, A::local},
        {"record-cloud", S::record, A::signedIn},
        {"record-local", S::record, A::local},
        {"complete-cloud", S::complete, A::signedIn},
        {"complete-local", S::complete, A::local},
    };
    return list;
}

bool OnboardingRenderCLI::shouldRun(const std::vector<std::string>& arguments) { return claimsWord(arguments, word); }

WindowRenderMode OnboardingRenderCLI::mode() {
    // The view's own width: the card and its shadow margin on both sides.
    constexpr int width = OnboardingView::cardWidth + 2 * OnboardingView::shadowMargin;
    return {"onboarding",
            WindowRenderMode::Layout::fixedWidth(width, QColor(199, 196, 190), WindowRenderMode::darkBackdrop())};
}

std::vector<WindowRenderMode::Fixture> OnboardingRenderCLI::fixtures() {
    std::vector<WindowRenderMode::Fixture> list;
    for (const Row& row : rows()) {
        list.push_back({row.name, [row](ColorScheme scheme) -> std::unique_ptr<QWidget> {
                            auto state = OnboardingViewState::make(row.step, row.account, OnboardingCamera::needed);
                            return std::make_unique<OnboardingView>(std::move(state), OnboardingActions{}, false,
                                                                    scheme);
                        }});
    }
    return list;
}

int OnboardingRenderCLI::run(const std::vector<std::string>& arguments) {
    return mode().run(arguments, defaultFolder, fixtures());
}

} // namespace App
