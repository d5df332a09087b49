#pragma once

// The desktop's light or dark preference, as the freedesktop settings portal publishes it
// (`org.freedesktop.appearance` / `color-scheme` on the session bus: 1 prefers dark, 0 and 2 do not).
//
// Made on the GUI thread; reads the setting once without blocking and then follows the portal's change signal,
// so a change on the desktop arrives live. Until the first answer, and whenever the portal cannot be reached or
// answers with something else, the preference is light.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

namespace Platform {

class DesktopColorScheme : public QObject {
    Q_OBJECT

public:
    explicit DesktopColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    bool prefersDark() const { return prefersDark_; }
    // True once the first read was answered, or failed; a change signal also settles it.
    bool settled() const { return settled_; }

signals:
    void prefersDarkChanged(bool prefersDark);
    void settledChanged();

private slots:
    void settingChanged(const QDBusMessage& message);

private:
    void apply(const QVariant& value);
    void settle();

    QDBusConnection bus_;
    bool prefersDark_ = false;
    bool settled_ = false;
};

} // namespace Platform
