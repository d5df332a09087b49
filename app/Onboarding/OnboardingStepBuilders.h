#pragma once

// What every piece of the first-run view is built from: the value state, the action record, the sign-in busy
// flag and what the last sign-in came to, and the palette of the colour scheme in use. Each piece below is a free
// function of these; none keeps state of its own.
//
// GUI thread.

#include "app/Common/PMPalette.h"
#include "app/Onboarding/OnboardingActions.h"
#include "app/Onboarding/OnboardingState.h"

#include <string>

class QWidget;

namespace App {

struct OnboardingStepInputs {
    const OnboardingViewState& state;
    const OnboardingActions& actions;
    bool isSigningIn = false;
    // Why the last sign-in did not finish; empty when there is nothing to say.
    const std::string& signInNotice;
    ColorScheme scheme = ColorScheme::light;
    const PMPalette& palette;
};

// The title bar with its window lights and progress pips, and the footer with the step's buttons.
namespace OnboardingChrome {
QWidget* titleBar(const OnboardingStepInputs& parts);
QWidget* footer(const OnboardingStepInputs& parts);
// A pip's badge and mark colours.
QColor pipFill(const OnboardingProgressStep& pip, const PMPalette& palette);
QColor pipText(const OnboardingProgressStep& pip, ColorScheme scheme, const PMPalette& palette);
// The window light's colour from its 24-bit 0xRRGGBB value; higher bits are ignored.
QColor lightColor(unsigned int rgb);
} // namespace OnboardingChrome

namespace OnboardingSignInStep {
QWidget* make(const OnboardingStepInputs& parts);
// Whether the step says why the last sign-in did not finish.
bool showsNotice(const OnboardingStepInputs& parts);
// Shows whether a sign-in is under way, and the notice's text, on a step `make` built.
void showSigningIn(QWidget& step, const OnboardingStepInputs& parts);
} // namespace OnboardingSignInStep

namespace OnboardingPermissionsStep {
QWidget* make(const OnboardingStepInputs& parts);
}

// The restart card and the hint that says what to do on this system.
namespace OnboardingRestartHint {
QWidget* restartCard(const OnboardingStepInputs& parts);
QWidget* hint(const OnboardingStepInputs& parts);
} // namespace OnboardingRestartHint

// The record and completion steps.
namespace OnboardingFinalSteps {
QWidget* record(const OnboardingStepInputs& parts);
QWidget* complete(const OnboardingStepInputs& parts);
} // namespace OnboardingFinalSteps

} // namespace App
