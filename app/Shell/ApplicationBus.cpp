#include "app/Shell/ApplicationBus.h"

#include "PallimorCloud/Account/AuthFlow.h"
#include "app/Common/AppLog.h"
#include "app/Shell/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaObject>
#include <QUrl>

namespace App {

namespace {

// The bus's own numbers for `RequestName`: no flag (a name another process holds is queued for), and its answers.
constexpr uint queueingFlags = 0;
constexpr uint primaryOwnerReply = 1;
constexpr uint inQueueReply = 2;
constexpr uint alreadyOwnerReply = 4;

} // namespace

ApplicationBus::ApplicationBus(QObject* parent) : QObject(parent) { new ApplicationBusInterface(this); }

void ApplicationBus::join(QDBusConnection bus) {
    if (!bus.isConnected()) return refuse("no session bus");
    if (!bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportAdaptors))
        return refuse("the object path is taken");
    bus_ = bus;
    // The bus says NameAcquired when a queued request comes through; listened for before asking, so it is not missed.
    connect(bus.interface(), &QDBusConnectionInterface::serviceRegistered, this, &ApplicationBus::nameAcquired);
    QDBusPendingCall asking =
        bus.interface()->asyncCall(QStringLiteral("RequestName"), QString::fromLatin1(serviceName), queueingFlags);
    auto* watcher = new QDBusPendingCallWatcher(asking, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, bus](QDBusPendingCallWatcher* answered) mutable {
        answered->deleteLater();
        const QDBusPendingReply<uint> reply = *answered;
        if (!reply.isError() && (reply.value() == primaryOwnerReply || reply.value() == alreadyOwnerReply)) {
            nameAcquired(QString::fromLatin1(serviceName));
            return;
        }
        if (!reply.isError() && reply.value() == inQueueReply) {
            qCInfo(appShellLog, "another process holds the application's name on the session bus: waiting for it");
            return;
        }
        bus.unregisterObject(QString::fromLatin1(objectPath));
        bus_.reset();
        refuse(reply.isError() ? reply.error().message().toStdString() : "the bus did not give the name");
    });
}

void ApplicationBus::nameAcquired(const QString& name) {
    if (joined_ || !bus_ || name != QLatin1String(serviceName)) return;
    joined_ = true;
    emit joined();
}

void ApplicationBus::leave() {
    if (!bus_) return;
    bus_->interface()->asyncCall(QStringLiteral("ReleaseName"), QString::fromLatin1(serviceName));
    bus_->unregisterObject(QString::fromLatin1(objectPath));
    bus_.reset();
}

void ApplicationBus::refuse(std::string refusal) {
    refusal_ = std::move(refusal);
    QMetaObject::invokeMethod(this, &ApplicationBus::refused, Qt::QueuedConnection);
}

std::vector<std::string> ApplicationBus::openItems(const QStringList& uris) {
    // Sorted as a command line would be, then taken as a start takes its command line: a local file's path comes
    // out the same whichever way it arrived, a bundle named with a trailing slash included.
    std::vector<std::string> arguments = {"pallimor"};
    for (const QString& uri : uris) {
        std::string text = uri.toStdString();
        // A sign-in's callback of any length goes on, as from a command line, to the sign-in's hand-off, which judges
        // it.
        if (PallimorCloud::AuthFlow::isCallbackArgument(text)) {
            arguments.push_back(std::move(text));
            continue;
        }
        // Longer than any item a start takes: dropped before it is read as an address.
        if (text.size() > SingleInstance::maximumItemBytes) continue;
        QUrl url(uri, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile() && url.host().isEmpty()) {
            std::string path = url.toLocalFile().toStdString();
            if (!path.empty() && path.front() == '/') arguments.push_back(path);
        }
    }
    return SingleInstance::openItems(arguments, "/");
}

ApplicationBusInterface::ApplicationBusInterface(ApplicationBus* bus) : QDBusAbstractAdaptor(bus), bus_(bus) {}

void ApplicationBusInterface::Activate(const QVariantMap&) { emit bus_->opened({}); }

void ApplicationBusInterface::Open(const QStringList& uris, const QVariantMap&) {
    auto items = ApplicationBus::openItems(uris);
    // Addresses of no use here are no reason to show the application.
    if (items.empty())
        emit bus_->nothingHandedOn();
    else
        emit bus_->opened(items);
}

void ApplicationBusInterface::ActivateAction(const QString&, const QVariantList&, const QVariantMap&) {
    emit bus_->nothingHandedOn();
}

} // namespace App
