#pragma once

// The Storage tab: the recordings in the save folder, the free space of its disk with a verdict and a used-space
// bar, and clearing the old recordings after a confirmation, which `confirmOverlay` draws over the whole window.

#include "app/Common/PMPalette.h"

#include <QWidget>

#include <functional>

namespace App {

struct SettingsData;
struct SettingsViewContext;

namespace SettingsStorageTab {

QWidget* make(const SettingsViewContext& context);
// "This removes …": the confirmation's body.
QString confirmCopy(const SettingsData& data);
// The scrim and the card; `cancel` and `confirm` are its two buttons.
QWidget* confirmOverlay(const PMPalette& palette, const SettingsData& data, std::function<void()> cancel,
                        std::function<void()> confirm, QWidget* parent);

} // namespace SettingsStorageTab
} // namespace App
