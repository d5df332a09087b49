#include "PallimorCloud/Account/AuthFlow.h"
#include "Platform/foundation/Async.h"
#include "app/Onboarding/OnboardingModel.h"
#include "app/Onboarding/OnboardingView.h"
#include "app/Onboarding/OnboardingWindowController.h"

#include "tests/support/Gate.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

using App::OnboardingAccount;
using App::OnboardingModel;
using App::OnboardingStep;
using App::PermissionsService;
using App::PermissionState;
using PallimorCloud::AuthFlow;

namespace {

QCoro::Task<std::string> signInThatThrows(AuthFlow::AuthError error) {
    throw error;
    co_return std::string();
}

QCoro::Task<PallimorCloud::SignInState> signedOut() { co_return PallimorCloud::SignInState::signedOut(); }

QCoro::Task<std::string> signInThatSucceeds() { co_return std::string("ada@example.com"); }

QCoro::Task<std::string> signInHeldAt(TestSupport::Gate* gate) {
    auto passing = gate->pass();
    co_await std::move(passing);
    co_return std::string("ada@example.com");
}

PermissionsService::Snapshot everythingBut(PermissionState screen, PermissionState microphone) {
    PermissionsService::Snapshot snapshot;
    snapshot.screen = screen;
    snapshot.microphone = microphone;
    snapshot.camera = PermissionState::notDetermined;
    return snapshot;
}

// Waits until no permission reading is left on the pool, then lets what the last one sent back arrive.
void settleReChecks() {
    ASSERT_TRUE(TestSupport::pumpUntil([] { return Platform::blockingPool()->activeThreadCount() == 0; }));
    TestSupport::pumpFor(200);
}

// A model over defaults of its own, with no token, the given sign-in and a system where everything but the camera
// is granted.
class OnboardingModelTest : public testing::Test {
protected:
    OnboardingModel::Environment environment() {
        OnboardingModel::Environment made;
        made.defaults = defaults;
        made.readSignIn = [] { return signedOut(); };
        made.probe = [] { return everythingBut(PermissionState::granted, PermissionState::granted); };
        made.signIn = [] { return signInThatSucceeds(); };
        made.recordingsFolder = [] { return std::string("~/Films/Takes"); };
        return made;
    }

    bool flag(const char* key) const { return defaults->value(QString::fromLatin1(key)).toBool(); }

    TestSupport::TempDir temp;
    std::shared_ptr<QSettings> defaults =
        std::make_shared<QSettings>(QString::fromStdString((temp / "defaults.conf").string()), QSettings::IniFormat);
};

TEST_F(OnboardingModelTest, AFreshUserStartsOnSignInAndASuccessfulSignInMovesOnSigned) {
    OnboardingModel model(environment());
    EXPECT_EQ(model.step(), OnboardingStep::signin);
    EXPECT_EQ(model.account(), OnboardingAccount::local);
    model.actions().google();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return model.step() == OnboardingStep::permissionsReady; }));
    EXPECT_EQ(model.account(), OnboardingAccount::signedIn);
    EXPECT_FALSE(model.isSigningIn());
    EXPECT_TRUE(flag(OnboardingModel::pastSignInKey));
    EXPECT_TRUE(model.signInNotice().empty());
}

// A sign-in that did not finish is no choice to stay local: the window stays on the sign-in step and says why,
// and the next start still begins there.
TEST_F(OnboardingModelTest, AFailedOrCancelledSignInIsShownAndNotTakenAsLocalUse) {
    struct Case {
        const char* name;
        AuthFlow::AuthError error;
        const char* notice;
    };
    const Case cases[] = {
        {"cancelled", AuthFlow::AuthError::cancelled(),
         "Sign-in was cancelled. Try again, or skip and record locally."},
        {"refused", AuthFlow::AuthError::presentation("no browser could be started"), "Sign-in didn't finish: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults->clear();
        auto made = environment();
        made.signIn = [error = c.error] { return signInThatThrows(error); };
        OnboardingModel model(std::move(made));
        model.actions().google();
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return !model.isSigningIn(); }));
        EXPECT_EQ(model.step(), OnboardingStep::signin);
        EXPECT_EQ(model.signInNotice().rfind(c.notice, 0), 0u) << model.signInNotice();
        EXPECT_FALSE(flag(OnboardingModel::pastSignInKey));
        EXPECT_EQ(OnboardingModel(environment()).step(), OnboardingStep::signin) << "the next start asks again";

        // The user's own choice still moves on, and the notice goes.
        model.actions().skipLocal();
        EXPECT_TRUE(model.signInNotice().empty());
        EXPECT_TRUE(flag(OnboardingModel::pastSignInKey));
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return model.step() == OnboardingStep::permissionsReady; }));
        EXPECT_EQ(model.account(), OnboardingAccount::local);
    }
}

TEST_F(OnboardingModelTest, ASecondPressWhileSigningInStartsNoSecondSignIn) {
    TestSupport::Gate gate(false);
    int started = 0;
    auto made = environment();
    made.signIn = [&] {
        ++started;
        return signInHeldAt(&gate);
    };
    OnboardingModel model(std::move(made));
    auto actions = model.actions();
    actions.google();
    actions.google();
    EXPECT_EQ(started, 1);
    gate.open();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return model.step() == OnboardingStep::permissionsReady; }));
    EXPECT_EQ(started, 1);
}

// Re-checks overlap (the window coming forward while another runs); the one started last decides, whichever
// ends last.
TEST_F(OnboardingModelTest, TheLatestPermissionReCheckWinsOverAnOlderOneThatEndsLater) {
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto made = environment();
    made.probe = [calls, released] {
        if (calls->fetch_add(1) == 0) {
            released.wait(); // the first reading is slow and stale: nothing granted
            return everythingBut(PermissionState::notDetermined, PermissionState::notDetermined);
        }
        return everythingBut(PermissionState::granted, PermissionState::granted);
    };
    OnboardingModel model(std::move(made));
    model.recomputePermissionStep();
    // The pool may start two jobs in either order: the second re-check starts once the first is reading.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return calls->load() == 1; }));
    model.recomputePermissionStep();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return model.step() == OnboardingStep::permissionsReady; }));
    release->set_value();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return calls->load() == 2; }));
    settleReChecks(); // the stale re-check has ended and its answer has come back
    EXPECT_EQ(model.step(), OnboardingStep::permissionsReady);
}

TEST_F(OnboardingModelTest, GoingBackToSignInIsNotUndoneByAReCheckStillRunning) {
    defaults->setValue(QString::fromLatin1(OnboardingModel::pastSignInKey), true);
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    auto made = environment();
    made.probe = [released] {
        released.wait();
        return everythingBut(PermissionState::granted, PermissionState::notDetermined);
    };
    OnboardingModel model(std::move(made)); // past sign-in: a re-check starts at once
    model.actions().back();
    EXPECT_EQ(model.step(), OnboardingStep::signin);
    release->set_value();
    settleReChecks();
    EXPECT_EQ(model.step(), OnboardingStep::signin);
}

TEST_F(OnboardingModelTest, PermissionStepsFollowWhatTheSystemAllows) {
    struct Case {
        PermissionState screen, microphone;
        OnboardingStep step;
    };
    const Case cases[] = {
        {PermissionState::notDetermined, PermissionState::granted, OnboardingStep::permissions},
        {PermissionState::notDetermined, PermissionState::notDetermined, OnboardingStep::permissions},
        {PermissionState::granted, PermissionState::notDetermined, OnboardingStep::permissionsPartial},
        {PermissionState::granted, PermissionState::granted, OnboardingStep::permissionsReady},
    };
    defaults->setValue(QString::fromLatin1(OnboardingModel::pastSignInKey), true);
    for (const Case& c : cases) {
        auto made = environment();
        made.probe = [c] { return everythingBut(c.screen, c.microphone); };
        OnboardingModel model(std::move(made));
        EXPECT_TRUE(TestSupport::pumpUntil([&] { return model.step() == c.step; }))
            << App::OnboardingSteps::rawValue(model.step()) << " for " << App::OnboardingSteps::rawValue(c.step);
        EXPECT_EQ(model.account(), OnboardingAccount::local) << "no token: local";
    }
}

TEST_F(OnboardingModelTest, AStoredTokenStartsPastSignInSigned) {
    auto made = environment();
    made.readSignIn = [] { return PallimorCloud::SignInState::read([] { return std::optional<std::string>("t"); }); };
    OnboardingModel model(std::move(made));
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return model.account() == OnboardingAccount::signedIn; }));
    EXPECT_NE(model.step(), OnboardingStep::signin);
}

TEST_F(OnboardingModelTest, TheRecordStepNamesTheRealRecordingsFolder) {
    OnboardingModel model(environment());
    EXPECT_EQ(model.viewState().payoffCopy,
              "The moment you stop, the file saves to ~/Films/Takes and the editor opens right on it.");

    struct Case {
        const char* folder;
        const char* home;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/ada/Videos/Pallimor", "/home/ada", "~/Videos/Pallimor"},
        {"/home/ada/Videos/Pallimor/", "/home/ada/", "~/Videos/Pallimor/"},
        {"/home/adam/Videos", "/home/ada", "/home/adam/Videos"},
        {"/media/disk/takes", "/home/ada", "/media/disk/takes"},
        {"/home/ada", "/home/ada", "~"},
    };
    for (const Case& c : cases) EXPECT_EQ(OnboardingModel::displayedFolder(c.folder, c.home), c.shown) << c.folder;
}

// "Record now" asks for a take; the window steps aside when the owner tells it to, once the take may start, and the
// first run is complete only once that take records.
TEST_F(OnboardingModelTest, FirstRunIsCompleteOnlyOnceTheFirstTakeReallyStarted) {
    App::OnboardingWindowController window(environment());
    int starts = 0;
    window.startRecording = [&] { ++starts; };
    window.show();
    window.model().actions().continueToRecord();
    window.model().actions().recordNow();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(window.window()->isVisible()) << "a start its checks refuse leaves the window where it is";

    window.stepAside(); // what the owner does once the take may start
    EXPECT_FALSE(window.window()->isVisible());
    EXPECT_FALSE(flag(App::OnboardingWindowController::completedKey)) << "no take has started yet";
    EXPECT_TRUE(window.isLive()) << "still waiting for the take";

    window.finish(); // what the owner does when the take records
    EXPECT_TRUE(flag(App::OnboardingWindowController::completedKey));
    EXPECT_FALSE(window.isLive());
}

// A start that ends without a take brings back the window only where it stepped aside from the screen: not one the
// person had closed, nor one whose first run a take has finished since; a second start on its way does not make it
// forget that it showed.
TEST_F(OnboardingModelTest, OnlyAWindowThatSteppedAsideComesBack) {
    struct Case {
        const char* what;
        bool closedFirst;
        int startsAside;
        bool finishedMeanwhile;
        bool comesBack;
    };
    const Case cases[] = {
        {"showing when the take was asked for", false, 1, false, true},
        {"asked for twice while on its way", false, 2, false, true},
        {"closed by the person before", true, 1, false, false},
        {"finished by a take meanwhile", false, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App::OnboardingWindowController window(environment());
        window.show();
        if (c.closedFirst) window.model().actions().windowClose();
        for (int i = 0; i < c.startsAside; ++i) window.stepAside();
        if (c.finishedMeanwhile) window.finish();
        window.comeBack();
        EXPECT_EQ(window.window()->isVisible(), c.comesBack);
        window.comeBack();
        EXPECT_EQ(window.window()->isVisible(), c.comesBack) << "a second call changes nothing";
    }
}

// The sign-in starting changes the open window's buttons, not its view; the step that follows is a new view.
TEST_F(OnboardingModelTest, ASignInUnderWayKeepsTheWindowsViewAndTheNextStepReplacesIt) {
    TestSupport::Gate gate(false);
    auto made = environment();
    made.signIn = [&] { return signInHeldAt(&gate); };
    App::OnboardingWindowController window(std::move(made));
    window.show();
    QPointer<App::OnboardingView> view = window.view();
    QPointer<QWidget> google = view->findChild<QWidget*>(QStringLiteral("google"));
    ASSERT_TRUE(google);
    window.model().actions().google();
    EXPECT_EQ(window.view(), view.data());
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("google")), google.data());
    EXPECT_EQ(google->accessibleName(), QString::fromUtf8("Signing in\u2026"));
    gate.open();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return window.model().step() != OnboardingStep::signin; }));
    EXPECT_NE(window.view(), view.data());
    EXPECT_EQ(window.view()->findChild<QWidget*>(QStringLiteral("signinStep")), nullptr);
    EXPECT_EQ(window.view()->state().step, window.model().step());
}

TEST_F(OnboardingModelTest, ClosingTheWindowDoesNotCompleteTheFirstRun) {
    App::OnboardingWindowController window(environment());
    window.show();
    window.model().actions().windowClose();
    EXPECT_FALSE(window.window()->isVisible());
    EXPECT_FALSE(flag(App::OnboardingWindowController::completedKey));
}

// The first-run window from the keyboard alone: each step opens with the focus on its main button, so a reader reads
// it; Return (and the keypad's Enter) press the focused button as Space does; Escape closes the window as its close
// light does, without completing the first run.
TEST_F(OnboardingModelTest, TheKeyboardAloneWalksTheFirstRunWindow) {
    App::OnboardingWindowController window(environment());
    int starts = 0;
    window.startRecording = [&] { ++starts; };
    window.show();
    window.window()->activateWindow();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return QApplication::activeWindow() == window.window(); }));
    auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    EXPECT_EQ(focused(), "google") << "the sign-in step's main button";

    auto* skip = window.view()->findChild<QWidget*>(QStringLiteral("skipLocal"));
    ASSERT_TRUE(skip);
    skip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(skip, Qt::Key_Return);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return window.model().step() == OnboardingStep::permissionsReady; }));
    EXPECT_EQ(focused(), "continue") << "the next step starts on its main button";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(window.model().step(), OnboardingStep::record);
    EXPECT_EQ(focused(), "recordNow");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window.window()->isVisible()) << "Escape closed the window";
    EXPECT_EQ(starts, 0) << "and pressed no button";
    EXPECT_FALSE(flag(App::OnboardingWindowController::completedKey));
}

} // namespace
