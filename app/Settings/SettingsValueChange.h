#pragma once

// What of the Settings window's facts only changes values on the widgets that show them. Two `SettingsData` have
// the same shape when they differ at most in the chosen microphone and camera, the microphone's level, where the
// updater stands and why launch at login was refused: a device chosen from a menu then changes that menu's title and
// check mark, a refused switch gets its note, and every control keeps its place and the keyboard focus. Any other
// difference builds the tab anew.
//
// Main thread.

#include "app/Settings/SettingsData.h"

class QWidget;

namespace App::SettingsValueChange {

bool sameShape(const SettingsData& next, const SettingsData& shown);
// Shows the chosen devices of `data` on the device menus under `content`, a tab built from data of the same shape.
void showDevices(QWidget& content, const SettingsData& data);

} // namespace App::SettingsValueChange
