#pragma once

// The running application on the session bus, as desktops expect of a D-Bus activatable application: it owns its
// desktop entry's name ("com.pallimor.Pallimor") and answers the freedesktop `org.freedesktop.Application`
// interface at "/com/pallimor/Pallimor". A desktop that activates the entry (or the bus, starting the program for
// it) calls `Activate` for a plain start and `Open` with the addresses a start would have carried: files and
// "pallimor:" addresses, the browser's sign-in callback with its token among them. Nothing that arrives this way
// passes through a command line, and nothing of it is logged.
//
// `Open` takes "pallimor:" addresses as they are and "file:" addresses as local paths, as a start takes them from its
// command line; anything else is dropped. The program has no actions: `ActivateAction` is answered and hands
// nothing on.
//
// Main thread: the bus's calls arrive on the thread that made the object.

#include "PallimorCloud/Account/ApplicationIdentity.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <string>
#include <vector>

namespace App {

class ApplicationBus : public QObject {
    Q_OBJECT

public:
    static constexpr const char* serviceName = PallimorCloud::ApplicationIdentity::entryName;
    static constexpr const char* objectPath = "/com/pallimor/Pallimor";

    explicit ApplicationBus(QObject* parent = nullptr);

    // Exports the interface on `bus` and asks for the name, returning at once: the bus's answer arrives through the
    // event loop as `joined`, or as `refused` when there is no bus or the bus refuses (the application then goes on
    // without it: the local channel still reaches it; `refusal` says why). While another process holds the name, this
    // one waits in the bus's queue for it and is `joined` as soon as the other lets it go (it quits, or it ends), so
    // that no start stays off the bus for good. A refusal found before asking arrives through the event loop too, so
    // both signals come after the caller's loop has started.
    void join(QDBusConnection bus);
    const std::string& refusal() const { return refusal_; }
    // Lets the name go, or leaves the queue for it, without waiting for the bus: a quitting application does it first,
    // so that a next start (or the bus, starting one for a desktop's call) takes the name at once. Nothing before
    // `join`.
    void leave();

    // What `Open` hands over, as the items of a start (`SingleInstance::openItems`).
    static std::vector<std::string> openItems(const QStringList& uris);

signals:
    // The name is this process's: calls to it arrive here.
    void joined();
    void refused();
    // A plain activation has no items.
    void opened(const std::vector<std::string>& items);
    // A call that hands nothing on: an action, or an `Open` whose every address is of no use here.
    void nothingHandedOn();

private:
    void refuse(std::string refusal);
    void nameAcquired(const QString& name);

    std::optional<QDBusConnection> bus_;
    bool joined_ = false;
    std::string refusal_;
};

// The interface itself, on the bus object's behalf.
class ApplicationBusInterface : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationBusInterface(ApplicationBus* bus);

public slots:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& actionName, const QVariantList& parameter, const QVariantMap& platformData);

private:
    ApplicationBus* bus_;
};

} // namespace App
