#pragma once

// The Updates tab: where the application's updater stands, and the two update settings.

#include <QWidget>

namespace App {

struct SettingsViewContext;

namespace SettingsUpdatesTab {

QWidget* make(const SettingsViewContext& context);

} // namespace SettingsUpdatesTab
} // namespace App
