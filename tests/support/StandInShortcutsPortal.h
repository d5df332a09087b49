#pragma once

// The desktop's GlobalShortcuts portal, played on the test session's bus: Debian's portal offers no global
// shortcuts, and a real desktop's would ask its user. It answers the version, creates sessions and binds shortcuts
// (recording what was asked, answering `bindAnswer`), and signals presses on demand.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <vector>

namespace TestSupport {

inline const QString shortcutsPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString shortcutsPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString shortcutsPortalInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

class StandInShortcutsPortal : public QDBusVirtualObject {
public:
    struct Bound {
        QString id, description, trigger;
    };

    StandInShortcutsPortal(bool offersShortcuts, uint bindAnswer)
        : offersShortcuts_(offersShortcuts), bindAnswer_(bindAnswer) {}
    ~StandInShortcutsPortal() override {
        bus_.unregisterObject(shortcutsPortalPath);
        bus_.unregisterService(shortcutsPortalService);
        QDBusConnection::disconnectFromBus(bus_.name());
    }

    // False when the bus is missing or the portal's name is taken (a real portal runs on this bus).
    bool start() {
        return bus_.isConnected() && bus_.registerService(shortcutsPortalService) &&
               bus_.registerVirtualObject(shortcutsPortalPath, this, QDBusConnection::SingleNode);
    }

    void activate(const QString& session, const QString& id) {
        auto signal =
            QDBusMessage::createSignal(shortcutsPortalPath, shortcutsPortalInterface, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1) << QVariantMap();
        bus_.send(signal);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QList<QVariant> arguments = message.arguments();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            if (!offersShortcuts_ || arguments.value(0).toString() != shortcutsPortalInterface)
                connection.send(message.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("no such")));
            else
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            return true;
        }
        if (message.interface() != shortcutsPortalInterface || arguments.isEmpty()) return false;
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.last());
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request =
            shortcutsPortalPath + "/request/" + sender + "/" + options.value("handle_token").toString();
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));

        uint code = 0;
        QVariantMap results;
        if (message.member() == QLatin1String("CreateSession")) {
            session =
                shortcutsPortalPath + "/session/" + sender + "/" + options.value("session_handle_token").toString();
            results.insert(QStringLiteral("session_handle"), session);
        } else if (message.member() == QLatin1String("BindShortcuts") && arguments.size() == 4) {
            code = bindAnswer_;
            const QDBusArgument list = arguments[1].value<QDBusArgument>();
            list.beginArray();
            while (!list.atEnd()) {
                QString id;
                QVariantMap properties;
                list.beginStructure();
                list >> id >> properties;
                list.endStructure();
                bound.push_back(
                    {id, properties.value("description").toString(), properties.value("preferred_trigger").toString()});
            }
            list.endArray();
        }
        auto response = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                   QStringLiteral("Response"));
        response << code << results;
        connection.send(response);
        return true;
    }

    QString session;
    std::vector<Bound> bound;

private:
    QDBusConnection bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "stand-in-shortcuts-portal");
    bool offersShortcuts_;
    uint bindAnswer_;
};

} // namespace TestSupport
