#include "app/Common/PMFont.h"
#include "app/Onboarding/OnboardingControls.h"
#include "app/Onboarding/OnboardingStepBuilders.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace App::OnboardingSignInStep {

namespace {

using namespace OnboardingControls;

ButtonLook googleLook(const OnboardingStepInputs& parts) {
    const PMPalette& palette = parts.palette;
    ButtonLook look(PMFont::make(14.5, QFont::DemiBold), palette.text, QMargins(0, 12, 0, 12), 11, palette.surface,
                    palette.border, 1);
    look.fullWidth = true;
    look.markSpacing = 10;
    look.markColor = palette.text;
    look.markSize = parts.isSigningIn ? 16 : 18;
    look.mark = parts.isSigningIn ? ButtonLook::Mark::spinner : ButtonLook::Mark::googleMark;
    return look;
}

QString googleTitle(const OnboardingStepInputs& parts) {
    return parts.isSigningIn ? QStringLiteral("Signing in\u2026") : QStringLiteral("Continue with Google");
}

QWidget* signInButton(const OnboardingStepInputs& parts) {
    auto* button = new PaintedButton(googleTitle(parts), googleLook(parts), "google");
    button->setEnabled(!parts.isSigningIn);
    QObject::connect(button, &QAbstractButton::clicked, button, parts.actions.google);
    return button;
}

QWidget* skipButton(const OnboardingStepInputs& parts) {
    ButtonLook look(PMFont::make(13.5, QFont::DemiBold), parts.palette.text2, QMargins());
    auto* button = new PaintedButton(QStringLiteral("Skip \u2014 use it locally"), look, "skipLocal");
    button->setEnabled(!parts.isSigningIn);
    QObject::connect(button, &QAbstractButton::clicked, button, parts.actions.skipLocal);
    return button;
}

QWidget* reassurance(const PMPalette& palette) {
    auto* pill = new Panel(10, palette.goodWeak, palette.goodBorder, 0.5);
    pill->setObjectName(QStringLiteral("reassurance"));
    auto* layout = new QHBoxLayout(pill);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(8);
    layout->addWidget(new Symbol("checkmark.shield", 12, palette.good));
    layout->addWidget(new Text(QStringLiteral("Recording to a file works without an account \u2014 forever."),
                               PMFont::make(12.5, QFont::Medium), palette.good, Qt::AlignVCenter));
    // Centred at its own width by stretches, not by alignment: an aligned item would not wrap its text.
    auto* row = new QWidget();
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addStretch(0);
    rowLayout->addWidget(pill, 1);
    rowLayout->addStretch(0);
    pill->setMaximumWidth(pill->sizeHint().width());
    return row;
}

} // namespace

QWidget* make(const OnboardingStepInputs& parts) {
    const PMPalette& palette = parts.palette;
    auto* column = new QWidget();
    column->setObjectName(QStringLiteral("signinStep"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppIcon(64, palette), 0, Qt::AlignHCenter);
    layout->addSpacing(18);
    layout->addWidget(
        new Text(QStringLiteral("Welcome to Pallimor"), PMFont::make(25, QFont::Bold), palette.text, Qt::AlignHCenter));
    layout->addSpacing(10);
    layout->addWidget(new Text(QStringLiteral("Sign in with Google to get shareable links and your video library. "
                                              "Pallimor reads only your name and email to identify you \u2014 never "
                                              "your Google Drive, files, or contacts."),
                               PMFont::make(14), palette.text2, Qt::AlignHCenter, 3));
    layout->addSpacing(24);
    layout->addWidget(signInButton(parts));
    if (showsNotice(parts)) {
        // A sign-in that did not finish says so; the user chooses again.
        layout->addSpacing(10);
        auto* notice = new Text(QString::fromStdString(parts.signInNotice), PMFont::make(12.5, QFont::Medium),
                                palette.danger, Qt::AlignHCenter);
        notice->setObjectName(QStringLiteral("signInNotice"));
        layout->addWidget(notice);
    }
    layout->addSpacing(12);
    layout->addWidget(skipButton(parts), 0, Qt::AlignHCenter);
    layout->addSpacing(22);
    layout->addWidget(reassurance(palette));
    return column;
}

bool showsNotice(const OnboardingStepInputs& parts) { return !parts.signInNotice.empty() && !parts.isSigningIn; }

void showSigningIn(QWidget& step, const OnboardingStepInputs& parts) {
    // The painted controls are no QObjects of their own kind: qobject_cast would not know them.
    if (auto* google = dynamic_cast<PaintedButton*>(step.findChild<QWidget*>(QStringLiteral("google")))) {
        google->setLook(googleTitle(parts), googleLook(parts));
        google->setEnabled(!parts.isSigningIn);
    }
    if (auto* skip = step.findChild<QWidget*>(QStringLiteral("skipLocal"))) skip->setEnabled(!parts.isSigningIn);
    if (auto* notice = dynamic_cast<Text*>(step.findChild<QWidget*>(QStringLiteral("signInNotice"))))
        notice->setText(QString::fromStdString(parts.signInNotice));
}

} // namespace App::OnboardingSignInStep
