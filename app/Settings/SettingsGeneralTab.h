#pragma once

// The General tab: launch at login, the record shortcut with its conflict note, the countdown, copying the share
// link after an upload, and the folder recordings are saved in.

#include <QWidget>

namespace App {

struct SettingsViewContext;

namespace SettingsGeneralTab {

QWidget* make(const SettingsViewContext& context);
// The record-shortcut row and, while the shortcut is not bound, the note under it.
QWidget* shortcutRow(const SettingsViewContext& context);

} // namespace SettingsGeneralTab
} // namespace App
