#include "app/Common/PMFont.h"
#include "app/Common/PopoverStyle.h"
#include "app/Common/TextContrast.h"
#include "app/Onboarding/OnboardingControls.h"
#include "app/Onboarding/OnboardingStepBuilders.h"
#include "app/System/RecordShortcut.h"
#include "app/System/ShortcutText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace App::OnboardingChrome {

namespace {

using namespace OnboardingControls;

constexpr int titleBarHeight = 46;

constexpr int lightSide = 12;

void paintLight(QWidget& light, QColor color) {
    QPainter painter(&light);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(light.rect()).adjusted(2, 2, -2, -2));
}

// A window light with an action: a 12-point circle, a button that Tab reaches and that rings while it has the focus.
class TrafficLight : public QAbstractButton {
public:
    TrafficLight(QColor color, QColor ink, const char* name, const QString& accessibleName) : color_(color), ink_(ink) {
        setObjectName(QString::fromLatin1(name));
        setAccessibleName(accessibleName);
        // Room around the circle for the focus ring.
        setFixedSize(lightSide + 4, lightSide + 4);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        paintLight(*this, color_);
        if (!hasFocus()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath ring;
        ring.addEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        PopoverStyle::focusRing(painter, ring, ink_);
    }

private:
    QColor color_;
    QColor ink_;
};

// A light without an action is only a drawing: no button for a reader, no stop for Tab, nothing for a click.
class InertLight : public QWidget {
public:
    InertLight(QColor color, const char* name) : color_(color) {
        setObjectName(QString::fromLatin1(name));
        setFixedSize(lightSide + 4, lightSide + 4);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override { paintLight(*this, color_); }

private:
    QColor color_;
};

QWidget* light(unsigned int rgb, const char* name, const QString& accessibleName, const std::function<void()>* action,
               const PMPalette& palette) {
    if (action == nullptr) return new InertLight(lightColor(rgb), name);
    auto* button = new TrafficLight(lightColor(rgb), palette.text, name, accessibleName);
    QObject::connect(button, &QAbstractButton::clicked, button, *action);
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
        lights_->setGeometry(14, (height() - lightsSize.height()) / 2, lightsSize.width(), lightsSize.height());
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
    layout->setSpacing(4); // 8 between the circles: each light keeps 2 around its own for the focus ring
    layout->addWidget(
        light(0xF0625B, "windowClose", QStringLiteral("Close"), &parts.actions.windowClose, parts.palette));
    layout->addWidget(
        light(0xF4BF4F, "windowMinimize", QStringLiteral("Minimize"), &parts.actions.windowMinimize, parts.palette));
    layout->addWidget(light(0x61C554, "windowZoom", QStringLiteral("Zoom"), nullptr, parts.palette));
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
