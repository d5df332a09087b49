#pragma once

// The whole content of the first-run window: a rounded card with its own title bar (window lights and progress
// pips), the body of the current step and, on the steps that have one, a footer with the step's buttons, over a
// 40-point margin that holds the card's drop shadow. The window is borderless and transparent, so all of its
// chrome is drawn here.
//
// A pure view: it is built from a value state, an action record, the sign-in busy flag and what the last sign-in
// came to; a press only calls an action. The owner hands it its model's next state: a sign-in starting or ending
// changes the step's own buttons, and only another step (or other rows, texts or colours) needs a new view.
//
// GUI thread.

#include "app/Common/PMPalette.h"
#include "app/Onboarding/OnboardingActions.h"
#include "app/Onboarding/OnboardingState.h"

#include <QWidget>

#include <string>

namespace App {

class OnboardingView : public QWidget {
public:
    static constexpr int cardWidth = 680;
    // The card lies this far inside the view on every side, the shadow around it.
    static constexpr int shadowMargin = 40;
    static constexpr double cardRadius = 14;

    OnboardingView(OnboardingViewState state, OnboardingActions actions, bool isSigningIn, ColorScheme scheme,
                   std::string signInNotice = {}, QWidget* parent = nullptr);

    const OnboardingViewState& state() const { return state_; }
    // The step's main button, which has the focus when the step opens: the one that moves the first run on
    // (sign in, the permission asked for first, restart, continue, record, start); none on a step without one.
    QWidget* mainButton() const;
    // Its object name for a state: empty when the step has none.
    static QString mainButtonName(const OnboardingViewState& state);
    // Shows the sign-in's progress and notice on this view, and says so; false (nothing changed) when the inputs
    // call for other widgets than this view has.
    bool showValues(const OnboardingViewState& state, bool isSigningIn, const std::string& signInNotice,
                    ColorScheme scheme);

private:
    QWidget* stepBody();

    OnboardingViewState state_;
    OnboardingActions actions_;
    bool isSigningIn_;
    ColorScheme scheme_;
    std::string signInNotice_;
};

} // namespace App
