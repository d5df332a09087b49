#pragma once

// Where the user stands in the first run, and the one value the first-run window is drawn from. Every text, flag
// and progress pip of a step comes from `OnboardingViewState::make`, a pure function of the step, the account
// choice and the camera's situation (and the recordings folder the record step names); the views only read it.

#include <optional>
#include <string>
#include <vector>

namespace App {

enum class OnboardingStep {
    signin,
    permissions,
    permissionsPartial,
    permissionsDenied,
    permissionsRestart,
    permissionsReady,
    record,
    complete,
};

// `signedIn` is written "signed" in the saved state and the render modes; `signed` itself is a C++ keyword.
enum class OnboardingAccount { signedIn, local };

// `granted` wins over a skip.
enum class OnboardingCamera { needed, skipped, granted };

// The permission row that carries the step's main call to action.
enum class OnboardingPrimary { screen, microphone, none };

namespace OnboardingSteps {
// Every step in declaration order.
const std::vector<OnboardingStep>& all();
// The case's own name ("signin", "permissionsPartial", ...).
std::string rawValue(OnboardingStep step);
// Exact, case-sensitive match of a whole raw value; nothing for any other text.
std::optional<OnboardingStep> fromRawValue(const std::string& text);
// One of the five permission steps.
bool isPermissionStep(OnboardingStep step);
} // namespace OnboardingSteps

namespace OnboardingAccounts {
// "signed" or "local".
std::string rawValue(OnboardingAccount account);
std::optional<OnboardingAccount> fromRawValue(const std::string& text);
} // namespace OnboardingAccounts

struct OnboardingProgressStep {
    std::string name;
    std::string mark; // the stage's number, or "✓" once it is behind the user
    bool isCurrent = false;
    bool isDone = false;
    bool operator==(const OnboardingProgressStep&) const = default;
};

struct OnboardingViewState {
    OnboardingStep step = OnboardingStep::signin;
    OnboardingAccount account = OnboardingAccount::local;
    bool screenGranted = false;
    bool screenNeeded = false;
    bool screenDenied = false;
    bool micGranted = false;
    bool micNeeded = false;
    bool cameraSkipped = false;
    bool cameraNeeded = false;
    bool cameraGranted = false;
    OnboardingPrimary primary = OnboardingPrimary::none;
    bool showHint = false;
    std::string hintPermissionTitle;
    std::string permTitle;
    std::string permSubtitle;
    bool showProgress = false;
    bool showFooter = false;
    bool continueDisabled = false;
    std::string payoffCopy;
    std::string completeCopy;
    std::vector<OnboardingProgressStep> progress; // always three, in stage order

    bool operator==(const OnboardingViewState&) const = default;

    // The folder a local take saves to, as the record step names it when no real one is given.
    static constexpr const char* sampleRecordingsFolder = "~/Videos/Pallimor";

    // Pure; never fails. `recordingsFolder` is the folder's display text ("~/Videos/Pallimor").
    static OnboardingViewState make(OnboardingStep step, OnboardingAccount account, OnboardingCamera camera,
                                    const std::string& recordingsFolder = sampleRecordingsFolder);
};

} // namespace App
