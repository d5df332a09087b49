#include "app/Common/TextContrast.h"
#include "app/Onboarding/OnboardingStepBuilders.h"
#include "app/Onboarding/OnboardingView.h"
#include "tests/PallimorApp/InPlaceSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <set>

using App::ColorScheme;
using App::OnboardingAccount;
using App::OnboardingActions;
using App::OnboardingCamera;
using App::OnboardingStep;
using App::OnboardingView;
using App::OnboardingViewState;
using App::PermissionKind;

namespace {

// Counts every action by name; `openSettings` by its kind.
struct Recorder {
    std::map<std::string, int> calls;
    OnboardingActions actions() {
        OnboardingActions made;
        auto count = [this](std::string name) { return [this, name] { ++calls[name]; }; };
        made.google = count("google");
        made.skipLocal = count("skipLocal");
        made.openSettings = [this](PermissionKind kind) {
            ++calls["openSettings." + App::PermissionKinds::rawValue(kind)];
        };
        made.enableCamera = count("enableCamera");
        made.skipCamera = count("skipCamera");
        made.back = count("back");
        made.continueToRecord = count("continueToRecord");
        made.restart = count("restart");
        made.recordNow = count("recordNow");
        made.later = count("later");
        made.startRecording = count("startRecording");
        made.windowClose = count("windowClose");
        made.windowMinimize = count("windowMinimize");
        return made;
    }
};

std::unique_ptr<OnboardingView> view(OnboardingStep step, Recorder& recorder,
                                     OnboardingCamera camera = OnboardingCamera::needed, bool signingIn = false,
                                     std::string notice = {}) {
    auto state = OnboardingViewState::make(step, OnboardingAccount::local, camera);
    return std::make_unique<OnboardingView>(state, recorder.actions(), signingIn, ColorScheme::light, notice);
}

std::set<std::string> buttons(const QWidget& root) {
    std::set<std::string> names;
    for (auto* button : root.findChildren<QAbstractButton*>()) names.insert(button->objectName().toStdString());
    return names;
}

QAbstractButton* button(const QWidget& root, const char* name) {
    return root.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// Every button of each step, and the one action each press reaches.
TEST(OnboardingView, EachStepOffersItsButtonsAndEachPressCallsItsAction) {
    struct Case {
        OnboardingStep step;
        OnboardingCamera camera;
        std::map<std::string, std::string> pressed; // button → action
    };
    const std::map<std::string, std::string> lights = {{"windowClose", "windowClose"},
                                                       {"windowMinimize", "windowMinimize"}};
    const Case cases[] = {
        {OnboardingStep::signin, OnboardingCamera::needed, {{"google", "google"}, {"skipLocal", "skipLocal"}}},
        {OnboardingStep::permissions,
         OnboardingCamera::needed,
         {{"openSettings.screen", "openSettings.screen"},
          {"openSettings.microphone", "openSettings.microphone"},
          {"skipCamera", "skipCamera"},
          {"openSettings.camera", "openSettings.camera"},
          {"back", "back"}}},
        {OnboardingStep::permissionsPartial,
         OnboardingCamera::skipped,
         {{"openSettings.microphone", "openSettings.microphone"}, {"enableCamera", "enableCamera"}, {"back", "back"}}},
        {OnboardingStep::permissionsDenied,
         OnboardingCamera::granted,
         {{"openSettings.screen", "openSettings.screen"},
          {"openSettings.microphone", "openSettings.microphone"},
          {"back", "back"}}},
        {OnboardingStep::permissionsRestart,
         OnboardingCamera::needed,
         {{"enableCamera", "enableCamera"}, {"restart", "restart"}, {"back", "back"}}},
        {OnboardingStep::permissionsReady,
         OnboardingCamera::needed,
         {{"skipCamera", "skipCamera"},
          {"openSettings.camera", "openSettings.camera"},
          {"back", "back"},
          {"continue", "continueToRecord"}}},
        {OnboardingStep::record, OnboardingCamera::needed, {{"later", "later"}, {"recordNow", "recordNow"}}},
        {OnboardingStep::complete, OnboardingCamera::needed, {{"startRecording", "startRecording"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(App::OnboardingSteps::rawValue(c.step));
        Recorder recorder;
        auto root = view(c.step, recorder, c.camera);
        std::map<std::string, std::string> expected = c.pressed;
        expected.insert(lights.begin(), lights.end());
        std::set<std::string> names;
        for (const auto& [name, action] : expected) names.insert(name);
        EXPECT_EQ(buttons(*root), names) << "the third light is no button";
        for (const auto& [name, action] : expected) {
            recorder.calls.clear();
            button(*root, name.c_str())->click();
            EXPECT_EQ(recorder.calls, (std::map<std::string, int>{{action, 1}})) << name;
        }
        auto* zoom = root->findChild<QWidget*>(QStringLiteral("windowZoom"));
        ASSERT_TRUE(zoom);
        EXPECT_EQ(zoom->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(zoom->testAttribute(Qt::WA_TransparentForMouseEvents)) << "the third light does nothing";
    }
}

// The lights with an action ring while the keyboard is on them; the one without is neither a button for a reader
// nor a stop for Tab.
TEST(OnboardingView, TheWindowLightsRingUnderTheFocusAndTheInertOneIsNoButton) {
    Recorder recorder;
    auto root = view(OnboardingStep::signin, recorder, OnboardingCamera::needed);
    root->show();
    root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    for (const char* name : {"windowClose", "windowMinimize"}) {
        SCOPED_TRACE(name);
        QAbstractButton* light = button(*root, name);
        ASSERT_TRUE(light);
        EXPECT_TRUE(light->focusPolicy() & Qt::TabFocus);
        // The window gives its first control the focus as it comes forward.
        light->clearFocus();
        const QImage plain = light->grab().toImage();
        light->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(light->hasFocus());
        EXPECT_NE(light->grab().toImage(), plain) << "a focused light draws its ring";
    }
    auto* zoom = root->findChild<QWidget*>(QStringLiteral("windowZoom"));
    ASSERT_TRUE(zoom);
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(zoom);
    ASSERT_TRUE(reading);
    EXPECT_NE(reading->role(), QAccessible::Button);
    EXPECT_TRUE(reading->actionInterface() == nullptr || reading->actionInterface()->actionNames().isEmpty());
    // Tab from the minimise light goes on into the card, never to the inert light.
    button(*root, "windowMinimize")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), zoom);
}

TEST(OnboardingView, WhileSigningInBothButtonsAreDisabledAndTheButtonSaysSo) {
    Recorder recorder;
    auto root = view(OnboardingStep::signin, recorder, OnboardingCamera::needed, true);
    auto* google = button(*root, "google");
    EXPECT_EQ(google->text(), QString::fromUtf8("Signing in\u2026"));
    EXPECT_NE(root->findChild<QWidget*>(QStringLiteral("spinner")), nullptr);
    google->click();
    button(*root, "skipLocal")->click();
    EXPECT_TRUE(recorder.calls.empty());

    auto idle = view(OnboardingStep::signin, recorder);
    EXPECT_EQ(button(*idle, "google")->text(), QStringLiteral("Continue with Google"));
    EXPECT_EQ(idle->findChild<QWidget*>(QStringLiteral("spinner")), nullptr);
    EXPECT_EQ(idle->findChild<QWidget*>(QStringLiteral("signInNotice")), nullptr);
}

TEST(OnboardingView, ASignInThatDidNotFinishIsShownOnTheSignInStep) {
    Recorder recorder;
    auto root = view(OnboardingStep::signin, recorder, OnboardingCamera::needed, false, "Sign-in was cancelled.");
    auto* notice = root->findChild<QWidget*>(QStringLiteral("signInNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->accessibleName(), QStringLiteral("Sign-in was cancelled."));
}

TEST(OnboardingView, RestartCardAndHintShowOnlyOnTheirSteps) {
    for (OnboardingStep step : App::OnboardingSteps::all()) {
        Recorder recorder;
        auto root = view(step, recorder);
        auto state = root->state();
        SCOPED_TRACE(App::OnboardingSteps::rawValue(step));
        EXPECT_EQ(root->findChild<QWidget*>(QStringLiteral("restartCard")) != nullptr,
                  step == OnboardingStep::permissionsRestart);
        auto* hint = root->findChild<QWidget*>(QStringLiteral("grantHint"));
        EXPECT_EQ(hint != nullptr, state.showHint);
        if (hint != nullptr) {
            PermissionKind kind =
                step == OnboardingStep::permissionsPartial ? PermissionKind::microphone : PermissionKind::screen;
            EXPECT_EQ(hint->accessibleName().toStdString(), App::PermissionKinds::grantHint(kind))
                << "the hint says what to do here";
        }
        EXPECT_EQ(root->findChild<QWidget*>(QStringLiteral("footer")) != nullptr, state.showFooter);
        EXPECT_EQ(root->findChild<QWidget*>(QStringLiteral("progressRow")) != nullptr, state.showProgress);
        EXPECT_EQ(root->findChild<QWidget*>(QStringLiteral("continueDisabled")) != nullptr, state.continueDisabled);
    }
}

TEST(OnboardingView, TheCardKeepsItsFixedWidthInEitherScheme) {
    Recorder recorder;
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        auto state =
            OnboardingViewState::make(OnboardingStep::permissions, OnboardingAccount::local, OnboardingCamera::needed);
        OnboardingView root(state, recorder.actions(), false, scheme);
        root.resize(760, root.heightForWidth(760));
        root.setAttribute(Qt::WA_DontShowOnScreen);
        root.show();
        auto* card = root.findChild<QWidget*>(QStringLiteral("card"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->width(), 680);
        EXPECT_EQ(card->x(), 40);
        EXPECT_EQ(root.findChild<QWidget*>(QStringLiteral("titleBar"))->height(), 46);
        // The step's column is at most 520 wide, centred in the body.
        auto* column = root.findChild<QWidget*>(QStringLiteral("permissionsStep"));
        EXPECT_EQ(column->width(), 520);
        EXPECT_EQ(column->mapTo(card, QPoint()).x(), (680 - 520) / 2);
    }
}

TEST(OnboardingView, PipsAndLightsTakeTheirColours) {
    const App::PMPalette& light = App::PMPalette::light();
    const App::PMPalette& dark = App::PMPalette::dark();
    App::OnboardingProgressStep done{"Sign in", "\u2713", false, true};
    App::OnboardingProgressStep both{"Sign in", "1", true, true};
    App::OnboardingProgressStep ahead{"Record", "3", false, false};
    EXPECT_EQ(App::OnboardingChrome::pipFill(done, dark), dark.success);
    EXPECT_EQ(App::OnboardingChrome::pipText(done, ColorScheme::dark, dark), QColor(18, 24, 14));
    EXPECT_EQ(App::OnboardingChrome::pipText(done, ColorScheme::light, light), QColor(Qt::white));
    EXPECT_EQ(App::OnboardingChrome::pipFill(both, light), light.accent) << "current wins over done";
    EXPECT_EQ(App::OnboardingChrome::pipText(both, ColorScheme::light, light), light.onAccent);
    EXPECT_EQ(App::OnboardingChrome::pipFill(ahead, light), light.s3);
    for (const auto* palette : {&light, &dark}) {
        // The quiet text, darkened or lightened on its hue as far as the fill needs.
        const auto scheme = palette == &dark ? ColorScheme::dark : ColorScheme::light;
        const QColor number = App::OnboardingChrome::pipText(ahead, scheme, *palette);
        EXPECT_GE(App::TextContrast::ratio(number, palette->s3), App::TextContrast::readable);
        EXPECT_NEAR(number.hslHueF(), palette->text3.hslHueF(), 0.01);
    }
    EXPECT_EQ(App::OnboardingChrome::lightColor(0xF0625B), QColor(240, 98, 91));
    EXPECT_EQ(App::OnboardingChrome::lightColor(0xFF61C554), QColor(0x61, 0xC5, 0x54)) << "higher bits ignored";
}

} // namespace

// A sign-in starting, ending or saying something else changes the step's own buttons: the controls a screen reader
// found stay, and so does the keyboard focus. The window coming forward again with nothing new changes nothing.
TEST(OnboardingView, ASignInsProgressChangesTheStepsOwnButtons) {
    struct Case {
        const char* what;
        bool signingIn;
        std::string notice;
        bool nextSigningIn;
        std::string nextNotice;
        const char* focused; // by accessible name
    };
    const Case cases[] = {
        {"starts", false, "", true, "", "Close"},
        {"ends", true, "", false, "", "Close"},
        {"says something else", false, "Sign-in was cancelled.", false, "The browser did not answer.",
         "Continue with Google"},
        {"nothing new", false, "", false, "", "Skip \u2014 use it locally"},
    };
    auto state = OnboardingViewState::make(OnboardingStep::signin, OnboardingAccount::local, OnboardingCamera::needed);
    for (const auto& step : cases) {
        SCOPED_TRACE(step.what);
        Recorder recorder;
        OnboardingView root(state, recorder.actions(), step.signingIn, ColorScheme::light, step.notice);
        root.setAttribute(Qt::WA_DontShowOnScreen);
        root.show();
        QString googleName = button(root, "google")->accessibleName();
        QPointer<QAbstractButton> google = controlNamed(root, googleName);
        QPointer<QAbstractButton> skip = controlNamed(root, QString::fromUtf8("Skip \u2014 use it locally"));
        QPointer<QAbstractButton> focused = controlNamed(root, QString::fromUtf8(step.focused));
        QPointer<QWidget> notice = root.findChild<QWidget*>(QStringLiteral("signInNotice"));
        ASSERT_TRUE(google && skip && focused);
        focused->setFocus();

        ASSERT_TRUE(root.showValues(state, step.nextSigningIn, step.nextNotice, ColorScheme::light));
        QString nextName =
            step.nextSigningIn ? QString::fromUtf8("Signing in\u2026") : QStringLiteral("Continue with Google");
        EXPECT_EQ(controlNamed(root, nextName), google.data());
        EXPECT_EQ(google->isEnabled(), !step.nextSigningIn);
        EXPECT_EQ(skip->isEnabled(), !step.nextSigningIn);
        EXPECT_EQ(root.findChild<QWidget*>(QStringLiteral("spinner")) != nullptr, step.nextSigningIn);
        EXPECT_EQ(root.focusWidget(), focused.data());
        if (notice) {
            EXPECT_EQ(notice->accessibleName(), QString::fromStdString(step.nextNotice));
        }
        if (!step.nextSigningIn) {
            google->click();
            EXPECT_EQ(recorder.calls["google"], 1);
        }
    }
}

// Another step, other colours or a notice that comes or goes call for other widgets: the view says so and keeps
// what it shows.
TEST(OnboardingView, AnotherStepOrANoticeThatComesIsNoValueChange) {
    Recorder recorder;
    auto signin = OnboardingViewState::make(OnboardingStep::signin, OnboardingAccount::local, OnboardingCamera::needed);
    OnboardingView root(signin, recorder.actions(), false, ColorScheme::light);
    auto permissions =
        OnboardingViewState::make(OnboardingStep::permissions, OnboardingAccount::local, OnboardingCamera::needed);
    EXPECT_FALSE(root.showValues(permissions, false, "", ColorScheme::light));
    EXPECT_FALSE(root.showValues(signin, false, "", ColorScheme::dark));
    EXPECT_FALSE(root.showValues(signin, false, "Sign-in was cancelled.", ColorScheme::light));
    EXPECT_EQ(root.state(), signin);
    EXPECT_EQ(root.findChild<QWidget*>(QStringLiteral("signInNotice")), nullptr);
    EXPECT_EQ(button(root, "google")->accessibleName(), QStringLiteral("Continue with Google"));
}
