#include "app/Common/PMFont.h"
#include "app/Onboarding/OnboardingControls.h"
#include "app/Onboarding/OnboardingStepBuilders.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace App::OnboardingPermissionsStep {

namespace {

using namespace OnboardingControls;

struct RowTexts {
    PermissionKind kind;
    const char* icon;
    const char* title;
    const char* tag;
    const char* reason;
};

constexpr RowTexts rows[] = {
    {PermissionKind::screen, "display", "Screen Recording", "Required", "This is what we capture"},
    {PermissionKind::microphone, "mic", "Microphone", "Required", "For voiceover while you record"},
    {PermissionKind::camera, "camera", "Camera", "Optional", "For your facecam bubble"},
};

QHBoxLayout* row(QWidget* holder, int spacing) {
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget* allowedChip(const PMPalette& palette) {
    auto* chip = new QWidget();
    chip->setObjectName(QStringLiteral("allowed"));
    chip->setAccessibleName(QStringLiteral("Allowed"));
    auto* layout = row(chip, 5);
    layout->addWidget(new Symbol("checkmark", 11, palette.success));
    layout->addWidget(
        new Text(QStringLiteral("Allowed"), PMFont::make(12.5, QFont::DemiBold), palette.success, Qt::AlignVCenter));
    return chip;
}

std::string kindName(PermissionKind kind) { return PermissionKinds::rawValue(kind); }

QWidget* settingsButton(const OnboardingStepInputs& parts, const QString& title, bool primary, PermissionKind kind) {
    const PMPalette& palette = parts.palette;
    ButtonLook look(PMFont::make(12.5, QFont::DemiBold), primary ? palette.onAccent : palette.text,
                    QMargins(14, 7, 14, 7), 8, primary ? palette.accent : palette.surface,
                    primary ? QColor(Qt::transparent) : palette.border, 1);
    look.pointer = false;
    std::string name = "openSettings." + kindName(kind);
    auto* button = new PaintedButton(title, look, name.c_str());
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [open = parts.actions.openSettings, kind] { open(kind); });
    return button;
}

QWidget* textButton(const OnboardingStepInputs& parts, const QString& title, const char* name,
                    const std::function<void()>& action) {
    ButtonLook look(PMFont::make(12.5, QFont::DemiBold), parts.palette.text2, QMargins());
    look.pointer = false;
    auto* button = new PaintedButton(title, look, name);
    QObject::connect(button, &QAbstractButton::clicked, button, action);
    return button;
}

QWidget* pair(QWidget* first, QWidget* second) {
    auto* holder = new QWidget();
    auto* layout = row(holder, 10);
    layout->addWidget(first);
    layout->addWidget(second);
    return holder;
}

QWidget* screenTrailing(const OnboardingStepInputs& parts) {
    const OnboardingViewState& state = parts.state;
    bool primary = state.primary == OnboardingPrimary::screen;
    if (state.screenGranted) return allowedChip(parts.palette);
    if (state.screenDenied) {
        auto* denied = new QWidget();
        denied->setObjectName(QStringLiteral("denied"));
        auto* layout = row(denied, 5);
        layout->addWidget(new Symbol("xmark", 11, parts.palette.danger));
        layout->addWidget(new Text(QStringLiteral("Denied"), PMFont::make(12.5, QFont::DemiBold), parts.palette.danger,
                                   Qt::AlignVCenter));
        return pair(denied, settingsButton(parts, QStringLiteral("Reopen Settings"), primary, PermissionKind::screen));
    }
    return settingsButton(parts, QStringLiteral("Open Settings"), primary, PermissionKind::screen);
}

QWidget* micTrailing(const OnboardingStepInputs& parts) {
    if (parts.state.micGranted) return allowedChip(parts.palette);
    if (parts.state.micNeeded)
        return settingsButton(parts, QStringLiteral("Open Settings"),
                              parts.state.primary == OnboardingPrimary::microphone, PermissionKind::microphone);
    return nullptr;
}

QWidget* cameraTrailing(const OnboardingStepInputs& parts) {
    const OnboardingViewState& state = parts.state;
    if (state.cameraGranted) return allowedChip(parts.palette);
    if (state.cameraSkipped) {
        auto* skipped = new Text(QStringLiteral("Skipped"), PMFont::make(12.5), parts.palette.text3, Qt::AlignVCenter);
        skipped->setObjectName(QStringLiteral("cameraSkipped"));
        return pair(skipped, textButton(parts, QStringLiteral("Enable"), "enableCamera", parts.actions.enableCamera));
    }
    if (state.cameraNeeded)
        return pair(textButton(parts, QStringLiteral("Skip"), "skipCamera", parts.actions.skipCamera),
                    settingsButton(parts, QStringLiteral("Open Settings"), false, PermissionKind::camera));
    return nullptr;
}

// The 32-point badge behind a row's symbol.
QWidget* iconBadge(const char* icon, const PMPalette& palette) {
    auto* badge = new Panel(9, palette.s2);
    badge->setFixedSize(32, 32);
    auto* layout = new QHBoxLayout(badge);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Symbol(icon, 15, palette.text2), 0, Qt::AlignCenter);
    return badge;
}

QWidget* tagPill(const char* tag, const PMPalette& palette) {
    auto* pill = new Panel(5, palette.s3);
    auto* layout = new QHBoxLayout(pill);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->addWidget(new Text(QString::fromUtf8(tag), PMFont::make(10.5, QFont::DemiBold), palette.text3));
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

QWidget* permRow(const RowTexts& texts, QWidget* trailing, const PMPalette& palette) {
    auto* holder = new QWidget();
    holder->setObjectName(QString::fromStdString("permission." + kindName(texts.kind)));
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(16, 15, 16, 15);
    layout->setSpacing(13);
    layout->addWidget(iconBadge(texts.icon, palette));
    auto* column = new QWidget();
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(2);
    auto* first = new QWidget();
    auto* firstLayout = row(first, 6);
    firstLayout->addWidget(new Text(QString::fromUtf8(texts.title), PMFont::make(14, QFont::DemiBold), palette.text));
    firstLayout->addWidget(tagPill(texts.tag, palette));
    firstLayout->addStretch(1);
    columnLayout->addWidget(first);
    columnLayout->addWidget(new Text(QString::fromUtf8(texts.reason), PMFont::make(12.5), palette.text3));
    layout->addWidget(column, 1);
    if (trailing != nullptr) layout->addWidget(trailing);
    return holder;
}

// The card behind the three rows, with its dividers.
class PermissionCard : public QWidget {
public:
    explicit PermissionCard(const PMPalette& palette) : palette_(palette) {
        setObjectName(QStringLiteral("permissionCard"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
        painter.fillPath(shape, palette_.surface);
        painter.strokePath(shape, QPen(palette_.border, 1));
    }

private:
    const PMPalette& palette_;
};

QWidget* divider(const PMPalette& palette) {
    auto* line = new Panel(0, palette.border);
    line->setFixedHeight(1);
    return line;
}

QWidget* permissionCard(const OnboardingStepInputs& parts) {
    auto* card = new PermissionCard(parts.palette);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* trailing[] = {screenTrailing(parts), micTrailing(parts), cameraTrailing(parts)};
    for (size_t i = 0; i < std::size(rows); ++i) {
        if (i > 0) layout->addWidget(divider(parts.palette));
        layout->addWidget(permRow(rows[i], trailing[i], parts.palette));
    }
    return card;
}

} // namespace

QWidget* make(const OnboardingStepInputs& parts) {
    const PMPalette& palette = parts.palette;
    auto* column = new QWidget();
    column->setObjectName(QStringLiteral("permissionsStep"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* title = new Text(QString::fromStdString(parts.state.permTitle), PMFont::make(25, QFont::Bold), palette.text);
    title->setObjectName(QStringLiteral("permTitle"));
    layout->addWidget(title);
    layout->addSpacing(10);
    layout->addWidget(
        new Text(QString::fromStdString(parts.state.permSubtitle), PMFont::make(14), palette.text2, Qt::AlignLeft, 3));
    layout->addSpacing(24);
    layout->addWidget(permissionCard(parts));
    layout->addSpacing(16);
    if (parts.state.step == OnboardingStep::permissionsRestart)
        layout->addWidget(OnboardingRestartHint::restartCard(parts));
    if (parts.state.showHint) {
        layout->addSpacing(4);
        layout->addWidget(OnboardingRestartHint::hint(parts));
    }
    return column;
}

} // namespace App::OnboardingPermissionsStep
