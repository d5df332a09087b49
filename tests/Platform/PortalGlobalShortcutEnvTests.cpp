#include "Platform/PortalGlobalShortcut.h"

#include "tests/support/PumpUntil.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// The desktop's GlobalShortcuts portal, played by a stand-in on the test session's bus: Debian's portal offers no
// global shortcuts, and a real desktop's would ask its user.
namespace {

using Platform::PortalGlobalShortcut;
using State = PortalGlobalShortcut::State;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString globalShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

class StandInShortcutsPortal : public QDBusVirtualObject {
public:
    struct Bound {
        QString id, description, trigger;
    };

    StandInShortcutsPortal(bool offersShortcuts, uint bindAnswer)
        : offersShortcuts_(offersShortcuts), bindAnswer_(bindAnswer) {}
    ~StandInShortcutsPortal() override {
        bus_.unregisterObject(portalPath);
        bus_.unregisterService(portalService);
        QDBusConnection::disconnectFromBus(bus_.name());
    }

    // False when the bus is missing or the portal's name is taken (a real portal runs on this bus).
    bool start() {
        return bus_.isConnected() && bus_.registerService(portalService) &&
               bus_.registerVirtualObject(portalPath, this, QDBusConnection::SingleNode);
    }

    void activate(const QString& session, const QString& id) {
        auto signal = QDBusMessage::createSignal(portalPath, globalShortcuts, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1) << QVariantMap();
        bus_.send(signal);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QList<QVariant> arguments = message.arguments();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            if (!offersShortcuts_ || arguments.value(0).toString() != globalShortcuts)
                connection.send(message.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("no such")));
            else
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            return true;
        }
        if (message.interface() != globalShortcuts || arguments.isEmpty()) return false;
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments.last());
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = portalPath + "/request/" + sender + "/" + options.value("handle_token").toString();
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));

        uint code = 0;
        QVariantMap results;
        if (message.member() == QLatin1String("CreateSession")) {
            session = portalPath + "/session/" + sender + "/" + options.value("session_handle_token").toString();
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

class PortalGlobalShortcutEnv : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("PALLIMOR_TEST_ENV") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs the test environment's session bus";
    }

    // The shortcut's state once the portal (or its absence) answered.
    static State settled(PortalGlobalShortcut& shortcut) {
        TestSupport::pumpUntil([&] { return shortcut.state() != State::binding; }, 30'000);
        return shortcut.state();
    }
};

const QKeyCombination controlShiftR(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_R);

TEST_F(PortalGlobalShortcutEnv, BindsOnlyWhereThePortalOffersShortcutsAndTheBindingIsGranted) {
    struct Case {
        const char* what;
        bool portal;
        bool offersShortcuts;
        uint bindAnswer;
        State expected;
    };
    const Case cases[] = {
        {"no portal on the bus", false, false, 0, State::unavailable},
        {"a portal without global shortcuts (Debian 12's)", true, false, 0, State::unavailable},
        {"the user declines the binding", true, true, 1, State::refused},
        {"the binding is granted", true, true, 0, State::bound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<StandInShortcutsPortal> portal;
        if (c.portal) {
            portal = std::make_unique<StandInShortcutsPortal>(c.offersShortcuts, c.bindAnswer);
            if (!portal->start()) GTEST_SKIP() << "a real portal holds the bus name";
        }
        PortalGlobalShortcut shortcut("toggleRecord", "Start or stop a recording", controlShiftR);
        EXPECT_EQ(settled(shortcut), c.expected);
        if (c.offersShortcuts) {
            ASSERT_EQ(portal->bound.size(), 1u);
            EXPECT_EQ(portal->bound[0].id, "toggleRecord");
            EXPECT_EQ(portal->bound[0].description, "Start or stop a recording");
            EXPECT_EQ(portal->bound[0].trigger, "CTRL+SHIFT+r");
        }
    }
}

TEST_F(PortalGlobalShortcutEnv, OnlyPressesOfItsOwnShortcutInItsOwnSessionAreSignalled) {
    StandInShortcutsPortal portal(true, 0);
    if (!portal.start()) GTEST_SKIP() << "a real portal holds the bus name";
    PortalGlobalShortcut shortcut("toggleRecord", "Start or stop a recording", controlShiftR);
    ASSERT_EQ(settled(shortcut), State::bound);
    int presses = 0;
    QObject::connect(&shortcut, &PortalGlobalShortcut::activated, [&] { ++presses; });

    portal.activate(portal.session, "anotherShortcut");
    portal.activate(portalPath + "/session/someone_else/pallimor_shortcut_session_1", "toggleRecord");
    TestSupport::pumpFor(300);
    EXPECT_EQ(presses, 0) << "another shortcut's or another program's press";

    portal.activate(portal.session, "toggleRecord");
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return presses == 1; }));
    portal.activate(portal.session, "toggleRecord");
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return presses == 2; }));
}

TEST(PortalGlobalShortcut, TriggerTextNamesTheModifiersAndTheKeysSymbol) {
    const std::pair<QKeyCombination, const char*> cases[] = {
        {controlShiftR, "CTRL+SHIFT+r"},
        {QKeyCombination(Qt::AltModifier, Qt::Key_F5), "ALT+F5"},
        {QKeyCombination(Qt::ControlModifier | Qt::MetaModifier, Qt::Key_5), "CTRL+LOGO+5"},
        {QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Space),
         "CTRL+ALT+SHIFT+space"},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Home), ""}, // no symbol name known here: the desktop picks
    };
    for (const auto& [combination, expected] : cases)
        EXPECT_EQ(PortalGlobalShortcut::trigger(combination).toStdString(), expected);
}

} // namespace
