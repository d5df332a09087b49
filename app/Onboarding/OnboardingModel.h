#pragma once

// The first-run window's model: which step the window shows, whether the user signed in or stays local, whether
// a sign-in runs and what the last one came to, and whether the camera was skipped. It signs in through the
// cloud's web sign-in, reads the permissions through a service of its own, and remembers how far the user got in
// two flags of the user defaults ("com.pallimor.onboardingPastSignIn", "com.pallimor.screenRecordingRequested").
//
// The permission step is worked out again (`recomputePermissionStep`) after each choice and whenever the window
// comes forward. Each re-check carries a generation: only the latest one started may set the step, so an older
// re-check that finishes late never puts back a state the user has moved past. Going back to the sign-in step
// counts as a newer choice too.
//
// A sign-in that fails or is cancelled leaves the window on the sign-in step with a notice saying so: only
// a sign-in that succeeded or the user's own "Skip" moves the window on.
//
// Whether a sign-in is stored is read off the main thread as the window opens: the window starts on the sign-in
// step (or past it, when the user got past it before) and moves on, signed in, once a stored token is found.
//
// Starting the first recording only asks the window's owner to start a take: the first run is complete once the
// take really started, which the owner sees and reports to the window.
//
// Main thread only.

// Qt's headers first: moc parses the standard library's concepts only after them.
#include <QObject>
#include <QSettings>

#include <QCoroTask>

#include "PallimorCloud/Account/SignInState.h"
#include "app/Onboarding/OnboardingActions.h"
#include "app/Onboarding/OnboardingState.h"
#include "app/System/PermissionsService.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace App {

class OnboardingModel : public QObject {
    Q_OBJECT

public:
    struct Environment {
        std::shared_ptr<QSettings> defaults;
        // Reads the permissions (on a pool thread); null: the system's.
        PermissionsService::Probe probe;
        // Where the sign-in stands; awaited on the main thread, so it must not block it (the standard one reads
        // the keyring on the pool). Null: signed out.
        std::function<QCoro::Task<PallimorCloud::SignInState>()> readSignIn;
        // The web sign-in; returns the account's address, throws when it did not finish.
        std::function<QCoro::Task<std::string>()> signIn;
        // The folder takes are saved in, as the record step names it.
        std::function<std::string()> recordingsFolder;
        // The standard defaults, the system's permissions, the keyring and the cloud's sign-in.
        static Environment standard();
    };

    explicit OnboardingModel(Environment environment, QObject* parent = nullptr);

    OnboardingStep step() const { return step_; }
    OnboardingAccount account() const { return account_; }
    bool isSigningIn() const { return isSigningIn_; }
    bool cameraSkipped() const { return cameraSkipped_; }
    // Why the last sign-in did not finish; empty once a new one starts or the user moves on.
    const std::string& signInNotice() const { return signInNotice_; }
    OnboardingCamera camera() const;
    OnboardingViewState viewState() const;
    // A new record on every call; each callback holds the model weakly and does nothing once it is gone.
    OnboardingActions actions();

    // Starts a re-check of the permissions that sets the step when it is still the latest (see above).
    void recomputePermissionStep();

    // Set by the window; each does nothing until set.
    std::function<void()> onStartRecording = [] {};
    std::function<void()> onRestart = [] {};
    std::function<void()> onCloseWindow = [] {};
    std::function<void()> onMinimizeWindow = [] {};
    // Nothing on this system asks the user for a permission: the window says what to do instead.
    std::function<void(PermissionKind)> onShowGrantHint = [](PermissionKind) {};

    // "~/Videos/Pallimor": a folder inside `home` is named from "~".
    static std::string displayedFolder(const std::filesystem::path& folder, const std::filesystem::path& home);

    static constexpr const char* pastSignInKey = "com.pallimor.onboardingPastSignIn";
    static constexpr const char* screenRequestedKey = "com.pallimor.screenRecordingRequested";

signals:
    // Any published field changed: the window draws the next state.
    void changed();

private:
    void signIn();
    QCoro::Task<void> runSignIn();
    // Reads the stored sign-in once, as the window opens: a stored token moves a window still on the sign-in step on.
    QCoro::Task<void> readStoredSignIn();
    void skipLocal();
    void handlePermission(PermissionKind kind);
    void setStep(OnboardingStep step);
    void passSignIn();
    QCoro::Task<void> recheck(std::uint64_t generation);
    // The step the permission states call for, from the screen as the live check saw it.
    OnboardingStep permissionStep(bool liveScreen) const;

    Environment environment_;
    PermissionsService* permissions_;
    OnboardingStep step_ = OnboardingStep::signin;
    OnboardingAccount account_ = OnboardingAccount::local;
    bool isSigningIn_ = false;
    bool cameraSkipped_ = false;
    std::string signInNotice_;
    bool awaitingRelaunch_ = false;
    bool hasAskedScreen_ = false;
    std::uint64_t recheckGeneration_ = 0;
};

} // namespace App
