#include "app/Popover/PopoverValueChange.h"

#include "app/Common/DevicePicker.h"
#include "app/Common/PopupLookButton.h"
#include "app/Common/TogglePill.h"
#include "app/Popover/DisplayTileButton.h"
#include "app/Popover/PopoverButton.h"
#include "app/Popover/WindowRowButton.h"

#include <QLabel>
#include <QWidget>

namespace App::PopoverValueChange {
namespace {

using Banner = PopoverViewState::Banner;

// The state with every value the panel changes in place set to one fixed value.
PopoverViewState popoverShape(PopoverViewState state) {
    state.micLevel = 0;
    for (auto& display : state.displays) {
        display.thumbnail = QImage();
        display.isLive = false;
        display.isSelected = false;
    }
    for (auto& window : state.windows) window.isSelected = false;
    state.systemAudioOn = false;
    state.micDeviceName.clear();
    state.selectedMicID.reset();
    state.cameraDeviceName.clear();
    state.record = {};
    state.shortcutLabel.clear();
    if (state.banner.as<Banner::Updating>()) state.banner = Banner::updating({}, 0);
    if (state.banner.as<Banner::DiskWarn>()) state.banner = Banner::diskWarn({});
    if (state.banner.as<Banner::DiskBlock>()) state.banner = Banner::diskBlock({});
    return state;
}

template <typename Widget = QWidget>
Widget* popoverChild(QWidget& body, const QString& name) {
    return dynamic_cast<Widget*>(body.findChild<QWidget*>(name));
}

void showPopoverLabel(QWidget& body, const QString& name, const QString& text) {
    if (auto* label = popoverChild<QLabel>(body, name)) label->setText(text);
}

void showPopoverDevices(QWidget& body, const PopoverViewState& state) {
    if (auto* pill = popoverChild<TogglePill>(body, QStringLiteral("systemAudioSwitch")))
        pill->setOn(state.systemAudioOn);
    // The same microphones (the shape is the same): the title changes and the check mark moves.
    if (auto* picker = popoverChild<DevicePicker>(body, QStringLiteral("micPicker")))
        picker->offer(QString::fromStdString(state.micDeviceName), DevicePicker::devicesOf(state.micDevices),
                      state.selectedMicID);
    if (auto* camera = popoverChild<PopupLookButton>(body, QStringLiteral("cameraName")))
        camera->setTitle(QString::fromStdString(state.cameraDeviceName));
}

void showPopoverSources(QWidget& body, const PopoverViewState& state) {
    for (const auto& display : state.displays)
        if (auto* tile = popoverChild<DisplayTileButton>(body, QStringLiteral("display-%1").arg(display.id))) {
            tile->setStill(display.thumbnail, display.isLive);
            tile->setSelected(display.isSelected);
        }
    for (const auto& window : state.windows)
        if (auto* row = popoverChild<WindowRowButton>(body, QStringLiteral("window-%1").arg(window.id)))
            row->setSelected(window.isSelected);
}

} // namespace

bool sameShape(const PopoverViewState& next, const PopoverViewState& shown) {
    return popoverShape(next) == popoverShape(shown);
}

void show(QWidget& body, const PopoverViewState& state) {
    showPopoverSources(body, state);
    showPopoverDevices(body, state);
    if (auto* record = popoverChild<PopoverButton>(body, QStringLiteral("recordButton"))) {
        record->setTitle(QString::fromStdString(state.record.title));
        record->setMark(state.record.isRecording ? PopoverButton::Mark::square : PopoverButton::Mark::circle);
        record->setEnabled(state.record.enabled);
    }
    showPopoverLabel(body, QStringLiteral("shortcutLabel"), QString::fromStdString(state.shortcutLabel));
    if (const auto* updating = state.banner.as<Banner::Updating>())
        showPopoverLabel(body, QStringLiteral("bannerTitle"), updatingTitle(*updating));
    showPopoverLabel(body, QStringLiteral("bannerMessage"), bannerMessage(state.banner));
}

QString updatingTitle(const Banner::Updating& updating) {
    return QStringLiteral("Update available \u2014 Pallimor ") + QString::fromStdString(updating.version);
}

QString bannerMessage(const Banner& banner) {
    if (const auto* warn = banner.as<Banner::DiskWarn>())
        return QStringLiteral("About %1 left \u2014 a long recording could stop early. You can still record.")
            .arg(QString::fromStdString(warn->free));
    if (const auto* block = banner.as<Banner::DiskBlock>())
        return QStringLiteral("Pallimor keeps 2 GB free so a recording never dies mid-session. You have "
                              "%1. Free some space and try again.")
            .arg(QString::fromStdString(block->free));
    return {};
}

} // namespace App::PopoverValueChange
