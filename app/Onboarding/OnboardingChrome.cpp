#include "app/Common/PMFont.h"
#include "app/Common/TextContrast.h"
#include "app/Onboarding/OnboardingControls.h"
#include "app/Onboarding/OnboardingStepBuilders.h"
#include "app/System/RecordShortcut.h"
#include "app/System/ShortcutText.h"

#include <QHBoxLayout>
#include <QPainter>

namespace App::OnboardingChrome {

namespace {

using namespace OnboardingControls;

constexpr int titleBarHeight = 46;

// A window light: a 12-point circle, a button when it has an action.
class TrafficLight : public QAbstractButton {
public:
    TrafficLight(QColor color, const char* name, const QString& accessibleName, bool live) : color_(color) {
        setObjectName(QString::fromLatin1(name));
        setAccessibleName(accessibleName);
        setFixedSize(12, 12);
        if (live) {
            setCursor(Qt::PointingHandCursor);
        } else {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setFocusPolicy(Qt::NoFocus);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor color_;
};

QWidget* light(unsigned int rgb, const char* name, const QString& accessibleName, const std::function<void()>* action) {
    auto* button = new TrafficLight(lightColor(rgb), name, accessibleName, action != nullptr);
    if (action != nullptr) QObject::connect(button, &QAbstractButton::clicked, button, *action);
    return button;
}

// The pip's badge: a 20-point circle with its mark.
class PipBadge : public QWidget {
public:
    PipBadge(QString mark, QColor fill, QColor text) : mark_(std::move(mark)), fill_(fill), text_(text) {
        setFixedSize(20, 20);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(text_);
        painter.setFont(PMFont::make(11, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, mark_);
    }

private:
    QString mark_;
    QColor fill_;
    QColor text_;
};

QWidget* progressRow(const OnboardingStepInputs& parts) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("progressRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    for (const OnboardingProgressStep& pip : parts.state.progress) {
        auto* stage = new QWidget(row);
        stage->setObjectName(QString::fromStdString("pip." + pip.name));
        stage->setAccessibleName(QString::fromStdString(pip.name));
        auto* stageLayout = new QHBoxLayout(stage);
        stageLayout->setContentsMargins(0, 0, 0, 0);
        stageLayout->setSpacing(7);
        stageLayout->addWidget(new PipBadge(QString::fromStdString(pip.mark), pipFill(pip, parts.palette),
                                            pipText(pip, parts.scheme, parts.palette)));
        stageLayout->addWidget(new Text(QString::fromStdString(pip.name),
                                        PMFont::make(12, pip.isCurrent ? QFont::DemiBold : QFont::Medium),
                                        pip.isCurrent ? parts.palette.text : parts.palette.text3, Qt::AlignVCenter));
        layout->addWidget(stage);
    }
    return row;
}

// The title bar's two layers: the lights at the leading edge, the pips centred in the whole bar.
class TitleBar : public QWidget {
public:
    TitleBar(QWidget* lights, QWidget* progress) : lights_(lights), progress_(progress) {
        setObjectName(QStringLiteral("titleBar"));
        setFixedHeight(titleBarHeight);
        lights_->setParent(this);
        if (progress_ != nullptr) progress_->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        QSize lightsSize = lights_->sizeHint();
        lights_->setGeometry(16, (height() - lightsSize.height()) / 2, lightsSize.width(), lightsSize.height());
        if (progress_ != nullptr) {
            QSize size = progress_->sizeHint();
            progress_->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                                   size.height());
        }
    }

private:
    QWidget* lights_;
    QWidget* progress_;
};

QWidget* footerButton(const QString& title, ButtonLook look, const char* name, const std::function<void()>& action) {
    look.pointer = false; // the footer's buttons keep the arrow
    auto* button = new PaintedButton(title, std::move(look), name);
    QObject::connect(button, &QAbstractButton::clicked, button, action);
    return button;
}

ButtonLook backLook(const PMPalette& palette) {
    return ButtonLook(PMFont::make(13.5, QFont::DemiBold), palette.text2, QMargins(16, 9, 16, 9), 9, std::nullopt,
                      palette.border, 1);
}

// The grey "Continue": a drawing, not a disabled button.
QWidget* disabledContinue(const PMPalette& palette) {
    auto* pill = new Panel(9, palette.s3);
    pill->setObjectName(QStringLiteral("continueDisabled"));
    pill->setAccessibleName(QStringLiteral("Continue"));
    auto* layout = new QHBoxLayout(pill);
    layout->setContentsMargins(20, 9, 20, 9);
    layout->addWidget(new Text(QStringLiteral("Continue"), PMFont::make(13.5, QFont::DemiBold), palette.faint));
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

void addFooterControls(QHBoxLayout* layout, const OnboardingStepInputs& parts) {
    const PMPalette& palette = parts.palette;
    const OnboardingActions& actions = parts.actions;
    OnboardingStep step = parts.state.step;
    if (OnboardingSteps::isPermissionStep(step)) {
        layout->addWidget(footerButton(QStringLiteral("Back"), backLook(palette), "back", actions.back));
        layout->addStretch(1);
        if (step == OnboardingStep::permissionsReady) {
            ButtonLook accent(PMFont::make(13.5, QFont::DemiBold), palette.onAccent, QMargins(20, 9, 20, 9), 9,
                              palette.accent);
            layout->addWidget(footerButton(QStringLiteral("Continue"), accent, "continue", actions.continueToRecord));
        } else if (parts.state.continueDisabled) {
            layout->addWidget(disabledContinue(palette));
        }
        return;
    }
    if (step == OnboardingStep::record) {
        ButtonLook plain(PMFont::make(13.5, QFont::DemiBold), palette.text2, QMargins());
        layout->addWidget(footerButton(QStringLiteral("I'll do this later"), plain, "later", actions.later));
        layout->addStretch(1);
        ButtonLook record(PMFont::make(13.5, QFont::DemiBold), palette.onAccent, QMargins(20, 9, 20, 9), 9,
                          palette.accent);
        record.mark = ButtonLook::Mark::circle;
        record.markSize = 9;
        record.markSpacing = 8;
        record.markColor = palette.onAccent;
        layout->addWidget(footerButton(QStringLiteral("Record now \u2014 same as ") +
                                           ShortcutText::text(RecordShortcut::defaultShortcut()),
                                       record, "recordNow", actions.recordNow));
        return;
    }
    layout->addStretch(1);
}

} // namespace

QColor lightColor(unsigned int rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

QColor pipFill(const OnboardingProgressStep& pip, const PMPalette& palette) {
    if (pip.isCurrent) return palette.accent;
    if (pip.isDone) return palette.success;
    return palette.s3;
}

QColor pipText(const OnboardingProgressStep& pip, ColorScheme scheme, const PMPalette& palette) {
    if (pip.isCurrent) return palette.onAccent;
    if (pip.isDone) return scheme == ColorScheme::dark ? QColor(18, 24, 14) : QColor(Qt::white);
    return TextContrast::readableOn(palette.text3, pipFill(pip, palette));
}

QWidget* titleBar(const OnboardingStepInputs& parts) {
    auto* lights = new QWidget();
    auto* layout = new QHBoxLayout(lights);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(light(0xF0625B, "windowClose", QStringLiteral("Close"), &parts.actions.windowClose));
    layout->addWidget(light(0xF4BF4F, "windowMinimize", QStringLiteral("Minimize"), &parts.actions.windowMinimize));
    layout->addWidget(light(0x61C554, "windowZoom", QStringLiteral("Zoom"), nullptr));
    return new TitleBar(lights, parts.state.showProgress ? progressRow(parts) : nullptr);
}

QWidget* footer(const OnboardingStepInputs& parts) {
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("footer"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(22, 16, 22, 16);
    layout->setSpacing(10);
    addFooterControls(layout, parts);
    return bar;
}

} // namespace App::OnboardingChrome
