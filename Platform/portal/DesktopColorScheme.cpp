#include "Platform/portal/DesktopColorScheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace Platform {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
constexpr uint preferDark = 1;

// The portal's Read wraps the value in a variant inside its variant; its change signal wraps it once.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

DesktopColorScheme::DesktopColorScheme(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) {
        settle();
        return;
    }
    // The slot takes the whole message: a slot typed (QString, QString, QDBusVariant) was not always accepted by
    // Qt D-Bus, which then delivered no change at all.
    bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QDBusMessage)));
    auto call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << appearanceGroup << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        // A change signal that overtook the answer is newer than it.
        if (settled_) return;
        QDBusPendingReply<QDBusVariant> reply = *finished;
        if (!reply.isError()) apply(reply.value().variant());
        settle();
    });
}

void DesktopColorScheme::settingChanged(const QDBusMessage& message) {
    auto arguments = message.arguments();
    if (arguments.size() != 3 || arguments[0].toString() != appearanceGroup ||
        arguments[1].toString() != colorSchemeKey) {
        return;
    }
    apply(arguments[2]);
    settle();
}

void DesktopColorScheme::apply(const QVariant& value) {
    auto scheme = unwrapped(value);
    bool isNumber = scheme.metaType() == QMetaType::fromType<uint>() || scheme.metaType() == QMetaType::fromType<int>();
    bool dark = isNumber && scheme.toUInt() == preferDark;
    if (dark == prefersDark_) return;
    prefersDark_ = dark;
    emit prefersDarkChanged(dark);
}

void DesktopColorScheme::settle() {
    if (settled_) return;
    settled_ = true;
    emit settledChanged();
}

} // namespace Platform
