#include "app/Onboarding/OnboardingState.h"

#include <gtest/gtest.h>

using App::OnboardingAccount;
using App::OnboardingCamera;
using App::OnboardingPrimary;
using App::OnboardingStep;
using App::OnboardingViewState;
namespace Steps = App::OnboardingSteps;

namespace {

using S = OnboardingStep;

TEST(OnboardingViewState, PermissionFlagsHintAndFooterFollowTheStep) {
    struct Row {
        S step;
        bool screenGranted, screenNeeded, screenDenied, micGranted, micNeeded;
        OnboardingPrimary primary;
        bool showHint;
        const char* hintTitle;
        bool showProgress, showFooter, continueDisabled;
    };
    using P = OnboardingPrimary;
    const char* screen = "Screen Recording";
    const Row rows[] = {
        {S::signin, false, false, false, false, false, P::none, false, screen, true, false, false},
        {S::permissions, false, true, false, false, true, P::screen, true, screen, true, true, true},
        {S::permissionsPartial, true, false, false, false, true, P::microphone, true, "Microphone", true, true, true},
        {S::permissionsDenied, false, false, true, false, true, P::screen, true, screen, true, true, true},
        {S::permissionsRestart, true, false, false, true, false, P::none, false, screen, true, true, false},
        {S::permissionsReady, true, false, false, true, false, P::none, false, screen, true, true, false},
        {S::record, false, false, false, false, false, P::none, false, screen, true, true, false},
        {S::complete, false, false, false, false, false, P::none, false, screen, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Steps::rawValue(row.step));
        auto state = OnboardingViewState::make(row.step, OnboardingAccount::signedIn, OnboardingCamera::needed);
        EXPECT_EQ(state.step, row.step);
        EXPECT_EQ(state.screenGranted, row.screenGranted);
        EXPECT_EQ(state.screenNeeded, row.screenNeeded);
        EXPECT_EQ(state.screenDenied, row.screenDenied);
        EXPECT_EQ(state.micGranted, row.micGranted);
        EXPECT_EQ(state.micNeeded, row.micNeeded);
        EXPECT_EQ(state.primary, row.primary);
        EXPECT_EQ(state.showHint, row.showHint);
        EXPECT_EQ(state.hintPermissionTitle, row.hintTitle);
        EXPECT_EQ(state.showProgress, row.showProgress);
        EXPECT_EQ(state.showFooter, row.showFooter);
        EXPECT_EQ(state.continueDisabled, row.continueDisabled);
    }
}

TEST(OnboardingViewState, CameraFlagsByStepAndCamera) {
    for (S step : Steps::all()) {
        bool offers = step == S::permissions || step == S::permissionsPartial || step == S::permissionsDenied ||
                      step == S::permissionsReady;
        auto needed = OnboardingViewState::make(step, OnboardingAccount::local, OnboardingCamera::needed);
        auto skipped = OnboardingViewState::make(step, OnboardingAccount::local, OnboardingCamera::skipped);
        auto granted = OnboardingViewState::make(step, OnboardingAccount::local, OnboardingCamera::granted);
        SCOPED_TRACE(Steps::rawValue(step));
        EXPECT_EQ(needed.cameraNeeded, offers);
        EXPECT_EQ(needed.cameraSkipped, step == S::permissionsRestart) << "a needed camera shows as skipped there";
        EXPECT_FALSE(needed.cameraGranted);
        EXPECT_TRUE(skipped.cameraSkipped);
        EXPECT_FALSE(skipped.cameraNeeded);
        EXPECT_TRUE(granted.cameraGranted);
        EXPECT_FALSE(granted.cameraSkipped);
        EXPECT_FALSE(granted.cameraNeeded);
    }
}

TEST(OnboardingViewState, HeadingsAndProgressPips) {
    auto ready = OnboardingViewState::make(S::permissionsReady, OnboardingAccount::local, OnboardingCamera::needed);
    EXPECT_EQ(ready.permTitle, "You're ready to record");
    for (S step : {S::signin, S::permissions, S::record, S::complete}) {
        auto state = OnboardingViewState::make(step, OnboardingAccount::local, OnboardingCamera::needed);
        EXPECT_EQ(state.permTitle, "Two required, one optional");
        EXPECT_EQ(state.permSubtitle.find("macOS"), std::string::npos);
    }
    using Pip = App::OnboardingProgressStep;
    auto signin = OnboardingViewState::make(S::signin, OnboardingAccount::local, OnboardingCamera::needed);
    EXPECT_EQ(signin.progress,
              (std::vector<Pip>{
                  {"Sign in", "1", true, false}, {"Permissions", "2", false, false}, {"Record", "3", false, false}}));
    auto partial = OnboardingViewState::make(S::permissionsPartial, OnboardingAccount::local, OnboardingCamera::needed);
    EXPECT_EQ(partial.progress, (std::vector<Pip>{{"Sign in", "\u2713", false, true},
                                                  {"Permissions", "2", true, false},
                                                  {"Record", "3", false, false}}));
    auto complete = OnboardingViewState::make(S::complete, OnboardingAccount::local, OnboardingCamera::needed);
    EXPECT_EQ(complete.progress, (std::vector<Pip>{{"Sign in", "\u2713", false, true},
                                                   {"Permissions", "\u2713", false, true},
                                                   {"Record", "3", true, false}}));
}

TEST(OnboardingViewState, TheAccountsDifferOnlyInTheirSentences) {
    for (S step : Steps::all()) {
        auto signedIn = OnboardingViewState::make(step, OnboardingAccount::signedIn, OnboardingCamera::skipped);
        auto local = OnboardingViewState::make(step, OnboardingAccount::local, OnboardingCamera::skipped);
        EXPECT_NE(signedIn, local);
        local.account = signedIn.account;
        local.payoffCopy = signedIn.payoffCopy;
        local.completeCopy = signedIn.completeCopy;
        EXPECT_EQ(signedIn, local) << Steps::rawValue(step);
    }
    auto local = OnboardingViewState::make(S::record, OnboardingAccount::local, OnboardingCamera::needed, "/srv/takes");
    EXPECT_EQ(local.payoffCopy, "The moment you stop, the file saves to /srv/takes and the editor opens right on it.");
    EXPECT_EQ(local.completeCopy,
              "Pallimor lives in your system tray. Press Ctrl+Shift+R any time \u2014 recordings save straight to your "
              "computer.");
}

TEST(OnboardingViewState, RawValuesAreExact) {
    for (S step : Steps::all()) EXPECT_EQ(Steps::fromRawValue(Steps::rawValue(step)), step);
    EXPECT_EQ(Steps::rawValue(S::permissionsPartial), "permissionsPartial");
    for (const char* text : {"", "Signin", "permissions ", "PermissionsReady"})
        EXPECT_FALSE(Steps::fromRawValue(text)) << text;
    EXPECT_EQ(App::OnboardingAccounts::fromRawValue("signed"), OnboardingAccount::signedIn);
    EXPECT_EQ(App::OnboardingAccounts::rawValue(OnboardingAccount::local), "local");
    EXPECT_FALSE(App::OnboardingAccounts::fromRawValue("Signed"));
}

} // namespace
