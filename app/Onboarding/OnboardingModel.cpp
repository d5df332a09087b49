#include "app/Onboarding/OnboardingModel.h"

#include "PallimorCloud/Account/AuthFlow.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"
#include "app/Common/RecordingsLocation.h"
#include "app/Common/UserDefaults.h"

#include <QDir>
#include <QPointer>

namespace App {

namespace {

QCoro::Task<std::string> cloudSignIn() {
    auto login = PallimorCloud::AuthFlow::login();
    std::string address = co_await std::move(login);
    co_return address;
}

constexpr const char* tryAgain = " Try again, or skip and record locally.";

} // namespace

OnboardingModel::Environment OnboardingModel::Environment::standard() {
    Environment environment;
    environment.defaults = UserDefaults::standard();
    environment.readSignIn = [] { return PallimorCloud::SignInState::read(); };
    environment.signIn = cloudSignIn;
    std::shared_ptr<QSettings> defaults = environment.defaults;
    environment.recordingsFolder = [defaults] {
        return displayedFolder(RecordingsLocation::saveFolder(*defaults), QDir::homePath().toStdString());
    };
    return environment;
}

OnboardingModel::OnboardingModel(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)),
      permissions_(environment_.probe ? new PermissionsService(environment_.probe, this)
                                      : new PermissionsService(this)) {
    connect(permissions_, &PermissionsService::changed, this, &OnboardingModel::changed);
    hasAskedScreen_ = environment_.defaults->value(QString::fromLatin1(screenRequestedKey)).toBool();
    bool pastSignIn = environment_.defaults->value(QString::fromLatin1(pastSignInKey)).toBool();
    if (!pastSignIn) {
        step_ = OnboardingStep::signin;
    } else {
        // The permissions are read off the main thread: until the first re-check ends the window asks for them all.
        step_ = OnboardingStep::permissions;
        recomputePermissionStep();
    }
    // Last: a read that is already answered goes on at once, and must find the step set.
    if (environment_.readSignIn) runDetached(readStoredSignIn());
}

QCoro::Task<void> OnboardingModel::readStoredSignIn() {
    QPointer<OnboardingModel> self(this);
    auto reading = environment_.readSignIn();
    PallimorCloud::SignInState state = co_await std::move(reading);
    // Not signed in (or no keyring, which the reader has logged): the window stays where it is.
    if (!self || !state.isSignedIn()) co_return;
    account_ = OnboardingAccount::signedIn;
    if (step_ != OnboardingStep::signin || isSigningIn_) {
        emit changed();
        co_return;
    }
    step_ = OnboardingStep::permissions;
    emit changed();
    recomputePermissionStep();
}

OnboardingCamera OnboardingModel::camera() const {
    if (permissions_->camera() == PermissionState::granted) return OnboardingCamera::granted;
    return cameraSkipped_ ? OnboardingCamera::skipped : OnboardingCamera::needed;
}

OnboardingViewState OnboardingModel::viewState() const {
    std::string folder =
        environment_.recordingsFolder ? environment_.recordingsFolder() : OnboardingViewState::sampleRecordingsFolder;
    return OnboardingViewState::make(step_, account_, camera(), folder);
}

OnboardingActions OnboardingModel::actions() {
    QPointer<OnboardingModel> self(this);
    auto on = [self](auto operation) {
        return [self, operation] {
            if (self) operation(*self);
        };
    };
    OnboardingActions made;
    made.google = on([](OnboardingModel& m) { m.signIn(); });
    made.skipLocal = on([](OnboardingModel& m) { m.skipLocal(); });
    made.openSettings = [self](PermissionKind kind) {
        if (self) self->handlePermission(kind);
    };
    made.enableCamera = on([](OnboardingModel& m) {
        m.cameraSkipped_ = false;
        emit m.changed();
        m.handlePermission(PermissionKind::camera);
    });
    made.skipCamera = on([](OnboardingModel& m) {
        m.cameraSkipped_ = true;
        emit m.changed();
    });
    made.back = on([](OnboardingModel& m) {
        ++m.recheckGeneration_; // a re-check still running belongs to the step left behind
        m.setStep(OnboardingStep::signin);
    });
    made.continueToRecord = on([](OnboardingModel& m) { m.setStep(OnboardingStep::record); });
    made.restart = on([](OnboardingModel& m) { m.onRestart(); });
    made.recordNow = on([](OnboardingModel& m) { m.onStartRecording(); });
    made.later = on([](OnboardingModel& m) { m.setStep(OnboardingStep::complete); });
    made.startRecording = on([](OnboardingModel& m) { m.onStartRecording(); });
    made.windowClose = on([](OnboardingModel& m) { m.onCloseWindow(); });
    made.windowMinimize = on([](OnboardingModel& m) { m.onMinimizeWindow(); });
    return made;
}

void OnboardingModel::setStep(OnboardingStep step) {
    step_ = step;
    emit changed();
}

void OnboardingModel::signIn() {
    if (isSigningIn_) return;
    isSigningIn_ = true;
    signInNotice_.clear();
    emit changed();
    runDetached(runSignIn());
}

QCoro::Task<void> OnboardingModel::runSignIn() {
    QPointer<OnboardingModel> self(this);
    std::function<QCoro::Task<std::string>()> signIn = environment_.signIn;
    std::string notice;
    bool signedIn = false;
    try {
        auto login = signIn();
        co_await std::move(login);
        signedIn = true;
    } catch (const PallimorCloud::AuthFlow::AuthError& error) {
        notice = error.kind() == PallimorCloud::AuthFlow::AuthError::Kind::cancelled
                     ? std::string("Sign-in was cancelled.") + tryAgain
                     : std::string("Sign-in didn't finish: ") + error.what() + "." + tryAgain;
    } catch (const std::exception& error) {
        notice = std::string("Sign-in didn't finish: ") + error.what() + "." + tryAgain;
    }
    if (!self) co_return;
    isSigningIn_ = false;
    if (!signedIn) {
        qCWarning(appOnboardingLog, "the first-run sign-in did not finish: %s", notice.c_str());
        signInNotice_ = notice;
        emit changed();
        co_return;
    }
    account_ = OnboardingAccount::signedIn;
    passSignIn();
}

void OnboardingModel::skipLocal() {
    account_ = OnboardingAccount::local;
    passSignIn();
}

void OnboardingModel::passSignIn() {
    signInNotice_.clear();
    environment_.defaults->setValue(QString::fromLatin1(pastSignInKey), true);
    awaitingRelaunch_ = false;
    emit changed();
    recomputePermissionStep();
}

void OnboardingModel::handlePermission(PermissionKind kind) {
    if (kind == PermissionKind::screen) {
        environment_.defaults->setValue(QString::fromLatin1(screenRequestedKey), true);
        hasAskedScreen_ = true;
    }
    // Nothing here can prompt the user: say what to do, and look again (the user may have done it already).
    if (permissions_->state(kind) != PermissionState::granted) onShowGrantHint(kind);
    QPointer<OnboardingModel> self(this);
    permissions_->request(kind, [self] {
        if (self) self->recomputePermissionStep();
    });
}

void OnboardingModel::recomputePermissionStep() { runDetached(recheck(++recheckGeneration_)); }

QCoro::Task<void> OnboardingModel::recheck(std::uint64_t generation) {
    QPointer<OnboardingModel> self(this);
    auto refreshing = permissions_->refresh();
    co_await std::move(refreshing);
    if (!self) co_return;
    bool live = permissions_->screen() == PermissionState::granted;
    if (hasAskedScreen_) {
        auto asking = permissions_->screenAuthorizedLive();
        live = co_await std::move(asking);
        if (!self) co_return;
    }
    if (generation != recheckGeneration_) co_return; // a newer re-check has the last word
    bool preflight = permissions_->screen() == PermissionState::granted;
    awaitingRelaunch_ = live && !preflight;
    if (preflight && permissions_->microphone() == PermissionState::granted) {
        if (step_ != OnboardingStep::record && step_ != OnboardingStep::complete)
            step_ = OnboardingStep::permissionsReady;
        emit changed(); // the camera row follows the camera, which is not published
        co_return;
    }
    setStep(permissionStep(live));
}

OnboardingStep OnboardingModel::permissionStep(bool liveScreen) const {
    if (awaitingRelaunch_) return OnboardingStep::permissionsRestart;
    PermissionState screen = liveScreen ? PermissionState::granted : permissions_->screen();
    if (screen == PermissionState::denied) return OnboardingStep::permissionsDenied;
    if (screen == PermissionState::notDetermined) return OnboardingStep::permissions;
    if (permissions_->microphone() != PermissionState::granted) return OnboardingStep::permissionsPartial;
    return OnboardingStep::permissionsRestart;
}

std::string OnboardingModel::displayedFolder(const std::filesystem::path& folder, const std::filesystem::path& home) {
    std::filesystem::path clean = folder.lexically_normal();
    std::filesystem::path base = home.lexically_normal();
    if (!home.empty()) {
        std::filesystem::path relative = clean.lexically_relative(base);
        if (!relative.empty() && *relative.begin() != "..") {
            return relative == "." ? std::string("~") : "~/" + relative.generic_string();
        }
    }
    return clean.generic_string();
}

} // namespace App
