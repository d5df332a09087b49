#include "app/Popover/PopoverPermissionsSection.h"

#include "app/Common/PMFont.h"
#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"
#include "app/Common/RoundedBox.h"
#include "app/Popover/PopoverButton.h"

#include <QBoxLayout>
#include <QLabel>

namespace App::PopoverPermissionsSection {
namespace {

struct RowTexts {
    const char* symbol;
    const char* title;
    const char* subtitle;
};

RowTexts permissionTexts(PermissionKind kind) {
    switch (kind) {
    case PermissionKind::screen:
        return {"display", "Screen Recording", "Required to capture your display"};
    case PermissionKind::microphone:
        return {"mic.fill", "Microphone", "For voiceover"};
    case PermissionKind::camera:
        return {"video.fill", "Camera", "For your facecam bubble"};
    }
    return {"display", "", ""};
}

QWidget* titledColumn(const QString& title, const QFont& titleFont, const QString& subtitle, const PMPalette& palette) {
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // Texts wrap rather than being cut when the button beside them leaves too little room.
    layout->addWidget(PopoverStyle::label(title, titleFont, palette.text, column, true));
    layout->addWidget(PopoverStyle::label(subtitle, PMFont::rowSub(), palette.text3, column, true));
    return column;
}

QWidget* allowedMark(const PMPalette& palette) {
    auto* holder = new QWidget();
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(new SymbolLabel("checkmark", 10, palette.faint, holder));
    layout->addWidget(PopoverStyle::label(QStringLiteral("Allowed"), PMFont::make(12), palette.text3, holder));
    return holder;
}

QWidget* permissionRow(const PopoverSectionInputs& parts, const PopoverViewState::PermissionRow& row) {
    RowTexts rowTexts = permissionTexts(row.kind);
    auto* holder = new QWidget();
    holder->setObjectName(QString::fromStdString("permission-" + row.identity()));
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(11);
    layout->addWidget(parts.rowIcon(rowTexts.symbol));
    layout->addWidget(titledColumn(QString::fromUtf8(rowTexts.title), PMFont::rowTitle(),
                                   QString::fromUtf8(rowTexts.subtitle), parts.palette));
    layout->addStretch();
    if (row.state == PermissionState::granted) {
        layout->addWidget(allowedMark(parts.palette));
        return holder;
    }
    auto* open = new PopoverButton(PopoverButton::Look::accent, QStringLiteral("Open Settings"),
                                   PMFont::make(12, QFont::DemiBold), parts.palette, holder);
    open->setObjectName(QString::fromStdString("openSettings-" + row.identity()));
    open->setAccessibleName(QString::fromUtf8(rowTexts.title) + QStringLiteral(": Open Settings"));
    QObject::connect(open, &QAbstractButton::clicked, open,
                     [request = parts.actions.requestPermission, kind = row.kind] { request(kind); });
    layout->addWidget(open);
    return holder;
}

QWidget* restartCard(const PopoverSectionInputs& parts) {
    auto* outer = new QWidget();
    auto* outerLayout = new QHBoxLayout(outer);
    outerLayout->setContentsMargins(14, 6, 14, 2);
    auto* card = new RoundedBox(9, parts.palette.s2, parts.palette.border, 0.5, outer);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(11);
    layout->addWidget(titledColumn(QStringLiteral("Granted access just now?"), PMFont::bannerTitle(),
                                   QStringLiteral("The system needs a relaunch to detect it."), parts.palette),
                      1);
    layout->addStretch();
    auto* restart = new PopoverButton(PopoverButton::Look::secondary, QStringLiteral("Restart to continue"),
                                      PMFont::make(12, QFont::Medium), parts.palette, card);
    restart->setObjectName(QStringLiteral("restartButton"));
    QObject::connect(restart, &QAbstractButton::clicked, restart, parts.actions.restart);
    layout->addWidget(restart);
    outerLayout->addWidget(card);
    return outer;
}

} // namespace

QWidget* make(const PopoverSectionInputs& parts) {
    auto* section = new QWidget();
    section->setObjectName(QStringLiteral("permissionsSection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(parts.sectionLabel(QStringLiteral("Permissions needed")));
    for (const auto& row : parts.state.permissions) layout->addWidget(permissionRow(parts, row));
    if (parts.state.showRestartCard) layout->addWidget(restartCard(parts));
    return section;
}

} // namespace App::PopoverPermissionsSection
