#include "app/Onboarding/OnboardingState.h"

#include "app/System/RecordShortcut.h"
#include "app/System/ShortcutText.h"

namespace App {

namespace {

struct StepFlags {
    bool screenGranted, screenNeeded, screenDenied, micGranted, micNeeded;
    OnboardingPrimary primary;
    bool showHint;
    const char* hintPermissionTitle;
    bool showProgress, showFooter, continueDisabled;
};

StepFlags stepFlags(OnboardingStep step) {
    constexpr const char* screen = "Screen Recording";
    using P = OnboardingPrimary;
    switch (step) {
    case OnboardingStep::signin:
        return {false, false, false, false, false, P::none, false, screen, true, false, false};
    case OnboardingStep::permissions:
        return {false, true, false, false, true, P::screen, true, screen, true, true, true};
    case OnboardingStep::permissionsPartial:
        return {true, false, false, false, true, P::microphone, true, "Microphone", true, true, true};
    case OnboardingStep::permissionsDenied:
        return {false, false, true, false, true, P::screen, true, screen, true, true, true};
    case OnboardingStep::permissionsRestart:
    case OnboardingStep::permissionsReady:
        return {true, false, false, true, false, P::none, false, screen, true, true, false};
    case OnboardingStep::record:
        return {false, false, false, false, false, P::none, false, screen, true, true, false};
    case OnboardingStep::complete:
        return {false, false, false, false, false, P::none, false, screen, false, false, false};
    }
    return stepFlags(OnboardingStep::signin);
}

struct Heading {
    const char* title;
    const char* subtitle;
};

Heading heading(OnboardingStep step) {
    switch (step) {
    case OnboardingStep::permissionsPartial:
        return {"One more required, one optional",
                "Screen Recording is done. Grant the microphone and you're set \u2014 the camera stays optional."};
    case OnboardingStep::permissionsDenied:
        return {"Screen Recording is turned off",
                "Pallimor can't capture anything without Screen Recording \u2014 it's currently off. Reopen Settings "
                "and switch it on; the other permissions can wait."};
    case OnboardingStep::permissionsRestart:
        return {"One relaunch to finish", "You've granted everything. This is the last, quiet step."};
    case OnboardingStep::permissionsReady:
        return {"You're ready to record",
                "Screen Recording and the microphone are on. Turn on the camera if you want your face in the corner, "
                "or skip it \u2014 you can switch it on later."};
    default:
        // Nothing here is switched on in a settings pane: the window says what to do instead.
        return {"Two required, one optional",
                "The system keeps these locked until you allow them. We'll tell you exactly what to do \u2014 the "
                "fiddly part, then it's done."};
    }
}

std::vector<OnboardingProgressStep> progressPips(OnboardingStep step) {
    constexpr const char* check = "\u2713";
    if (step == OnboardingStep::signin)
        return {{"Sign in", "1", true, false}, {"Permissions", "2", false, false}, {"Record", "3", false, false}};
    if (step == OnboardingStep::record || step == OnboardingStep::complete)
        return {{"Sign in", check, false, true}, {"Permissions", check, false, true}, {"Record", "3", true, false}};
    return {{"Sign in", check, false, true}, {"Permissions", "2", true, false}, {"Record", "3", false, false}};
}

} // namespace

const std::vector<OnboardingStep>& OnboardingSteps::all() {
    static const std::vector<OnboardingStep> steps = {
        OnboardingStep::signin,
        OnboardingStep::permissions,
        OnboardingStep::permissionsPartial,
        OnboardingStep::permissionsDenied,
        OnboardingStep::permissionsRestart,
        OnboardingStep::permissionsReady,
        OnboardingStep::record,
        OnboardingStep::complete,
    };
    return steps;
}

std::string OnboardingSteps::rawValue(OnboardingStep step) {
    switch (step) {
    case OnboardingStep::signin:
        return "signin";
    case OnboardingStep::permissions:
        return "permissions";
    case OnboardingStep::permissionsPartial:
        return "permissionsPartial";
    case OnboardingStep::permissionsDenied:
        return "permissionsDenied";
    case OnboardingStep::permissionsRestart:
        return "permissionsRestart";
    case OnboardingStep::permissionsReady:
        return "permissionsReady";
    case OnboardingStep::record:
        return "record";
    case OnboardingStep::complete:
        return "complete";
    }
    return "signin";
}

std::optional<OnboardingStep> OnboardingSteps::fromRawValue(const std::string& text) {
    for (OnboardingStep step : all())
        if (rawValue(step) == text) return step;
    return std::nullopt;
}

bool OnboardingSteps::isPermissionStep(OnboardingStep step) {
    return step == OnboardingStep::permissions || step == OnboardingStep::permissionsPartial ||
           step == OnboardingStep::permissionsDenied || step == OnboardingStep::permissionsRestart ||
           step == OnboardingStep::permissionsReady;
}

std::string OnboardingAccounts::rawValue(OnboardingAccount account) {
    return account == OnboardingAccount::signedIn ? "signed" : "local";
}

std::optional<OnboardingAccount> OnboardingAccounts::fromRawValue(const std::string& text) {
    if (text == "signed") return OnboardingAccount::signedIn;
    if (text == "local") return OnboardingAccount::local;
    return std::nullopt;
}

OnboardingViewState OnboardingViewState::make(OnboardingStep step, OnboardingAccount account, OnboardingCamera camera,
                                              const std::string& recordingsFolder) {
    OnboardingViewState state;
    state.step = step;
    state.account = account;
    StepFlags flags = stepFlags(step);
    state.screenGranted = flags.screenGranted;
    state.screenNeeded = flags.screenNeeded;
    state.screenDenied = flags.screenDenied;
    state.micGranted = flags.micGranted;
    state.micNeeded = flags.micNeeded;
    state.primary = flags.primary;
    state.showHint = flags.showHint;
    state.hintPermissionTitle = flags.hintPermissionTitle;
    state.showProgress = flags.showProgress;
    state.showFooter = flags.showFooter;
    state.continueDisabled = flags.continueDisabled;

    state.cameraGranted = camera == OnboardingCamera::granted;
    state.cameraSkipped = step == OnboardingStep::permissionsRestart ? camera != OnboardingCamera::granted
                                                                     : camera == OnboardingCamera::skipped;
    bool offersCamera = step == OnboardingStep::permissions || step == OnboardingStep::permissionsPartial ||
                        step == OnboardingStep::permissionsDenied || step == OnboardingStep::permissionsReady;
    state.cameraNeeded = offersCamera && camera == OnboardingCamera::needed;

    Heading texts = heading(step);
    state.permTitle = texts.title;
    state.permSubtitle = texts.subtitle;

    const std::string recordKeys = ShortcutText::text(RecordShortcut::defaultShortcut()).toStdString();
    if (account == OnboardingAccount::signedIn) {
        state.payoffCopy = "The moment you stop, a share link is already on your clipboard. Paste it anywhere.";
        state.completeCopy =
            "Pallimor lives in your system tray. Press " + recordKeys + " any time \u2014 it's ready when you are.";
    } else {
        state.payoffCopy =
            "The moment you stop, the file saves to " + recordingsFolder + " and the editor opens right on it.";
        state.completeCopy = "Pallimor lives in your system tray. Press " + recordKeys +
                             " any time \u2014 recordings save straight to your "
                             "computer.";
    }
    state.progress = progressPips(step);
    return state;
}

} // namespace App
