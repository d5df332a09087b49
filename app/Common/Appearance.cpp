#include "app/Common/Appearance.h"

namespace App {

Appearance::Appearance(QDBusConnection bus, QObject* parent) : QObject(parent), desktop_(std::move(bus)) {
    connect(&desktop_, &Platform::DesktopColorScheme::prefersDarkChanged, this,
            [this](bool dark) { emit colorSchemeChanged(dark ? ColorScheme::dark : ColorScheme::light); });
    connect(&desktop_, &Platform::DesktopColorScheme::settledChanged, this, &Appearance::settledChanged);
}

ColorScheme Appearance::colorScheme() const { return desktop_.prefersDark() ? ColorScheme::dark : ColorScheme::light; }

} // namespace App
