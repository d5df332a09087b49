#include "app/Popover/PopoverDeviceRows.h"

#include "app/Common/DevicePicker.h"
#include "app/Common/MeterView.h"
#include "app/Common/PMFont.h"
#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"
#include "app/Common/PopupLookButton.h"
#include "app/Popover/CameraBubble.h"
#include "app/Popover/PopoverButton.h"

#include <QBoxLayout>
#include <QLabel>

namespace App::PopoverDeviceRows {
namespace {

// Under the row's title: its 16-point inset, the 26-point icon tile and the 11-point gap.
constexpr int deviceBlockIndent = 53;

QWidget* micPicker(const PopoverSectionInputs& parts) {
    const PopoverViewState& state = parts.state;
    auto* picker = new DevicePicker(parts.palette, PopupLookButton::Look::framed, parts.actions.selectMic);
    picker->setObjectName(QStringLiteral("micPicker"));
    picker->offer(QString::fromStdString(state.micDeviceName), DevicePicker::devicesOf(state.micDevices),
                  state.selectedMicID);
    return picker;
}

QWidget* micPermissionNotice(const PopoverSectionInputs& parts) {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolLabel("exclamationmark.triangle.fill", 10, parts.palette.accent, row), 0,
                      Qt::AlignVCenter);
    layout->addWidget(PopoverStyle::label(QStringLiteral("Microphone access needed \u2014 no audio will be recorded"),
                                          PMFont::make(11), parts.palette.text2, row, true),
                      1);
    auto* open = new PopoverButton(PopoverButton::Look::link, QStringLiteral("Open Settings"),
                                   PMFont::make(11, QFont::Medium), parts.palette, row);
    open->setObjectName(QStringLiteral("micOpenSettings"));
    open->setAccessibleName(QStringLiteral("Microphone: Open Settings"));
    QObject::connect(open, &QAbstractButton::clicked, open,
                     [request = parts.actions.requestPermission] { request(PermissionKind::microphone); });
    layout->addWidget(open);
    return row;
}

QWidget* micBlock(const PopoverSectionInputs& parts) {
    auto* block = new QWidget();
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(deviceBlockIndent, 0, 16, 10);
    layout->setSpacing(9);
    layout->addWidget(micPicker(parts), 0, Qt::AlignLeft);
    if (parts.state.micNeedsPermission) {
        layout->addWidget(micPermissionNotice(parts));
        return block;
    }
    auto* meter = new MeterView(parts.state.micLevel, parts.palette.accent,
                                std::vector<double>(meterWeights.begin(), meterWeights.end()), block);
    meter->setObjectName(QStringLiteral("micMeter"));
    if (parts.meter) *parts.meter = meter;
    layout->addWidget(meter, 0, Qt::AlignLeft);
    return block;
}

QWidget* cameraBlock(const PopoverSectionInputs& parts) {
    auto* block = new QWidget();
    auto* layout = new QHBoxLayout(block);
    layout->setContentsMargins(deviceBlockIndent, 0, 16, 12);
    layout->setSpacing(11);
    bool live = parts.state.cameraPreviewActive && parts.actions.cameraSession != nullptr;
    layout->addWidget(new CameraBubble(live ? parts.actions.cameraSession : nullptr, parts.palette, block));
    auto* name = new PopupLookButton(QString::fromStdString(parts.state.cameraDeviceName), parts.palette, block);
    name->setObjectName(QStringLiteral("cameraName"));
    layout->addWidget(name);
    layout->addStretch();
    return block;
}

QWidget* rowWithBlock(QWidget* row, QWidget* block) {
    auto* holder = new QWidget();
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(row);
    if (block) layout->addWidget(block);
    return holder;
}

} // namespace

QWidget* micRow(const PopoverSectionInputs& parts) {
    QWidget* row = parts.switchRow("mic.fill", QStringLiteral("Microphone"), parts.state.micOn, parts.actions.setMic,
                                   QStringLiteral("micSwitch"));
    return rowWithBlock(row, parts.state.micOn ? micBlock(parts) : nullptr);
}

QWidget* cameraRow(const PopoverSectionInputs& parts) {
    QWidget* row = parts.switchRow("video.fill", QStringLiteral("Camera"), parts.state.cameraOn,
                                   parts.actions.setCamera, QStringLiteral("cameraSwitch"));
    return rowWithBlock(row, parts.state.cameraOn ? cameraBlock(parts) : nullptr);
}

} // namespace App::PopoverDeviceRows
