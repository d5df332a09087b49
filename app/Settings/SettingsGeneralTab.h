#pragma once

// The General tab: launch at login with why a change of it was refused, the record shortcut with its conflict note,
// the countdown, copying the share link after an upload, and the folder recordings are saved in.

#include <QWidget>

#include <string>

namespace App {

struct SettingsViewContext;

namespace SettingsGeneralTab {

QWidget* make(const SettingsViewContext& context);
// The record-shortcut row and, while the shortcut is not bound, the note under it.
QWidget* shortcutRow(const SettingsViewContext& context);
// Shows `refusal` under the launch switch of the tab in `content`, or nothing there when it is empty.
void showLaunchRefusal(QWidget& content, const std::string& refusal);

} // namespace SettingsGeneralTab
} // namespace App
