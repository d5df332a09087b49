#pragma once

// Light or dark, following the desktop's colour-scheme setting live; light where it cannot be read. The
// application keeps one and hands `palette()` to every view it builds, rebuilding them on `colorSchemeChanged`.
// GUI thread only.

#include "app/Common/PMPalette.h"

#include "Platform/portal/DesktopColorScheme.h"

#include <QObject>

namespace App {

class Appearance : public QObject {
    Q_OBJECT

public:
    explicit Appearance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    ColorScheme colorScheme() const;
    const PMPalette& palette() const { return PMPalette::forScheme(colorScheme()); }
    // The desktop's setting has been read (or could not be).
    bool settled() const { return desktop_.settled(); }

signals:
    void colorSchemeChanged(App::ColorScheme scheme);
    void settledChanged();

private:
    Platform::DesktopColorScheme desktop_;
};

} // namespace App
