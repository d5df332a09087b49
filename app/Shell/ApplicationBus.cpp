#include "app/Shell/ApplicationBus.h"

#include "PallimorCloud/AuthFlow.h"
#include "app/Shell/HandedPath.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QUrl>

namespace App {

ApplicationBus::ApplicationBus(QObject* parent) : QObject(parent) { new ApplicationBusInterface(this); }

bool ApplicationBus::registerOnSessionBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        refusal_ = "no session bus";
        return false;
    }
    if (!bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportAdaptors)) {
        refusal_ = "the object path is taken";
        return false;
    }
    // Without queueing: a name another process holds stays theirs, and this one goes on without it.
    auto reply =
        bus.interface()->registerService(QString::fromLatin1(serviceName), QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(QString::fromLatin1(objectPath));
        refusal_ = reply.isValid() ? "another process holds the name" : reply.error().message().toStdString();
        return false;
    }
    return true;
}

std::vector<std::string> ApplicationBus::openItems(const QStringList& uris) {
    std::vector<std::string> items;
    for (const QString& uri : uris) {
        std::string text = uri.toStdString();
        if (PallimorCloud::AuthFlow::isCallbackArgument(text)) {
            items.push_back(std::move(text));
            continue;
        }
        QUrl url(uri, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile() && url.host().isEmpty()) {
            std::string path = url.toLocalFile().toStdString();
            if (!path.empty() && path.front() == '/') items.push_back(handedPath(path));
        }
    }
    return items;
}

ApplicationBusInterface::ApplicationBusInterface(ApplicationBus* bus) : QDBusAbstractAdaptor(bus), bus_(bus) {}

void ApplicationBusInterface::Activate(const QVariantMap&) { emit bus_->opened({}); }

void ApplicationBusInterface::Open(const QStringList& uris, const QVariantMap&) {
    auto items = ApplicationBus::openItems(uris);
    // Addresses of no use here are no reason to show the application.
    if (!items.empty()) emit bus_->opened(items);
}

void ApplicationBusInterface::ActivateAction(const QString&, const QVariantList&, const QVariantMap&) {}

} // namespace App
