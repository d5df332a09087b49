#pragma once

// The Updates tab: where the application's updater stands, and the two update settings.

#include <QWidget>

namespace App {

struct SettingsViewContext;

namespace SettingsUpdatesTab {

QWidget* make(const SettingsViewContext& context);
// The tab's first row alone, named "updateStatusRow": where the updater stands, from the context's data.
QWidget* statusRow(const SettingsViewContext& context);

} // namespace SettingsUpdatesTab
} // namespace App
