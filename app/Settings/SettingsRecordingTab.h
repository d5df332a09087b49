#pragma once

// The Recording tab: resolution and frame rate, the default source, microphone (with its signal) and camera, and
// the two cursor switches.

#include <QWidget>

namespace App {

struct SettingsViewContext;

namespace SettingsRecordingTab {

QWidget* make(const SettingsViewContext& context);
// Moves the meter of a tab made by `make` (or of a widget holding one) to `level`; nothing without a meter.
void showMicLevel(QWidget* tab, double level);
// Lit bars of the twelve-bar meter for a level (0 for none or not a number, 12 above 11/12).
int litBars(double level);

} // namespace SettingsRecordingTab
} // namespace App
