#pragma once

// The Account tab: the signed-in account with "Sign out", or the local-recording card with "Sign in with Google".

#include <QWidget>

namespace App {

struct SettingsViewContext;

namespace SettingsAccountTab {

QWidget* make(const SettingsViewContext& context);

} // namespace SettingsAccountTab
} // namespace App
