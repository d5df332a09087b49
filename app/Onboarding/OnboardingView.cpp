#include "app/Onboarding/OnboardingView.h"

#include "app/Onboarding/OnboardingStepBuilders.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace App {

namespace {

// The card: `bg` inside a rounded outline, with the title bar's and footer's `popBg` bands and their hairlines.
class Card : public QWidget {
public:
    Card(const PMPalette& palette, QWidget* titleBar, QWidget* footer)
        : palette_(palette), titleBar_(titleBar), footer_(footer) {
        setObjectName(QStringLiteral("card"));
        setFixedWidth(OnboardingView::cardWidth);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), OnboardingView::cardRadius, OnboardingView::cardRadius);
        painter.save();
        painter.setClipPath(shape);
        painter.fillRect(rect(), palette_.bg);
        QRectF bar = titleBar_->geometry();
        painter.fillRect(bar, palette_.popBg);
        painter.fillRect(QRectF(bar.left(), bar.bottom() + 1 - 0.5, bar.width(), 0.5), palette_.border);
        if (footer_ != nullptr) {
            QRectF foot = footer_->geometry();
            painter.fillRect(foot, palette_.popBg);
            painter.fillRect(QRectF(foot.left(), foot.top(), foot.width(), 0.5), palette_.border);
        }
        painter.restore();
        painter.strokePath(shape, QPen(palette_.popBorder, 0.5));
    }

private:
    const PMPalette& palette_;
    QWidget* titleBar_;
    QWidget* footer_;
};

// The step's column: at most `maximumWidth` wide, centred in the body.
QWidget* centredColumn(QWidget* content, int maximumWidth) {
    auto* holder = new QWidget();
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    content->setMaximumWidth(maximumWidth);
    content->setSizePolicy(QSizePolicy::Expanding, content->sizePolicy().verticalPolicy());
    layout->addStretch(0);
    layout->addWidget(content, 1);
    layout->addStretch(0);
    return holder;
}

} // namespace

OnboardingView::OnboardingView(OnboardingViewState state, OnboardingActions actions, bool isSigningIn,
                               ColorScheme scheme, std::string signInNotice, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), actions_(std::move(actions)), isSigningIn_(isSigningIn),
      scheme_(scheme), signInNotice_(std::move(signInNotice)) {
    setObjectName(QStringLiteral("onboardingView"));
    setAttribute(Qt::WA_TranslucentBackground);
    const PMPalette& palette = PMPalette::forScheme(scheme_);
    OnboardingStepInputs parts{state_, actions_, isSigningIn_, signInNotice_, scheme_, palette};

    QWidget* titleBar = OnboardingChrome::titleBar(parts);
    QWidget* footer = state_.showFooter ? OnboardingChrome::footer(parts) : nullptr;
    auto* card = new Card(palette, titleBar, footer);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    cardLayout->addWidget(titleBar);
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("stepBody"));
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(44, 40, 44, 36);
    bodyLayout->addWidget(stepBody());
    cardLayout->addWidget(body, 1);
    if (footer != nullptr) cardLayout->addWidget(footer);

    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(50);
    shadow->setOffset(0, 40);
    shadow->setColor(QColor(0, 0, 0, scheme_ == ColorScheme::dark ? 153 : 61));
    card->setGraphicsEffect(shadow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin);
    layout->setSpacing(0);
    layout->addWidget(card, 0, Qt::AlignHCenter);
}

bool OnboardingView::showValues(const OnboardingViewState& state, bool isSigningIn, const std::string& signInNotice,
                                ColorScheme scheme) {
    const PMPalette& palette = PMPalette::forScheme(scheme_);
    OnboardingStepInputs shown{state_, actions_, isSigningIn_, signInNotice_, scheme_, palette};
    OnboardingStepInputs next{state, actions_, isSigningIn, signInNotice, scheme, palette};
    if (state != state_ || scheme != scheme_ ||
        OnboardingSignInStep::showsNotice(next) != OnboardingSignInStep::showsNotice(shown))
        return false;
    isSigningIn_ = isSigningIn;
    signInNotice_ = signInNotice;
    OnboardingStepInputs now{state_, actions_, isSigningIn_, signInNotice_, scheme_, palette};
    if (state_.step == OnboardingStep::signin) OnboardingSignInStep::showSigningIn(*this, now);
    return true;
}

QWidget* OnboardingView::stepBody() {
    const PMPalette& palette = PMPalette::forScheme(scheme_);
    OnboardingStepInputs parts{state_, actions_, isSigningIn_, signInNotice_, scheme_, palette};
    switch (state_.step) {
    case OnboardingStep::signin:
        return centredColumn(OnboardingSignInStep::make(parts), 390);
    case OnboardingStep::record:
        return centredColumn(OnboardingFinalSteps::record(parts), 390);
    case OnboardingStep::complete:
        return centredColumn(OnboardingFinalSteps::complete(parts), 390);
    default:
        return centredColumn(OnboardingPermissionsStep::make(parts), 520);
    }
}

QString OnboardingView::mainButtonName(const OnboardingViewState& state) {
    switch (state.step) {
    case OnboardingStep::signin:
        return QStringLiteral("google");
    case OnboardingStep::permissions:
    case OnboardingStep::permissionsPartial:
    case OnboardingStep::permissionsDenied:
        if (state.primary == OnboardingPrimary::screen) return QStringLiteral("openSettings.screen");
        if (state.primary == OnboardingPrimary::microphone) return QStringLiteral("openSettings.microphone");
        return {};
    case OnboardingStep::permissionsRestart:
        return QStringLiteral("restart");
    case OnboardingStep::permissionsReady:
        return QStringLiteral("continue");
    case OnboardingStep::record:
        return QStringLiteral("recordNow");
    case OnboardingStep::complete:
        return QStringLiteral("startRecording");
    }
    return {};
}

QWidget* OnboardingView::mainButton() const {
    const QString name = mainButtonName(state_);
    return name.isEmpty() ? nullptr : findChild<QWidget*>(name);
}

} // namespace App
