#include "Platform/portal/PortalGlobalShortcut.h"

#include "Platform/portal/PortalRequest.h"

#include <QAtomicInteger>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QKeySequence>

#include <chrono>
#include <mutex>

namespace Platform {

// One entry of BindShortcuts' list, "(sa{sv})".
struct PortalShortcutEntry {
    QString id;
    QVariantMap properties;
};

} // namespace Platform

Q_DECLARE_METATYPE(Platform::PortalShortcutEntry)

namespace Platform {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry) {
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

namespace {

const QString shortcutsService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString shortcutsPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// Creating the session answers at once; binding may show the desktop's dialog, where the user takes their time.
constexpr std::chrono::seconds sessionAnswer(30);
constexpr std::chrono::minutes bindingAnswer(5);

QString shortcutToken(const char* what) {
    static QAtomicInteger<quint32> counter = 0;
    return QStringLiteral("pallimor_shortcut_%1_%2").arg(QLatin1String(what)).arg(++counter);
}

QString pathText(const QVariant& value) {
    QVariant plain = value;
    while (plain.metaType() == QMetaType::fromType<QDBusVariant>()) plain = plain.value<QDBusVariant>().variant();
    if (plain.metaType() == QMetaType::fromType<QDBusObjectPath>()) return plain.value<QDBusObjectPath>().path();
    return plain.toString();
}

} // namespace

PortalGlobalShortcutSession::PortalGlobalShortcutSession(QString id, QString description, QString trigger)
    : bus_(QString()), id_(std::move(id)), description_(std::move(description)), trigger_(std::move(trigger)) {}

PortalGlobalShortcutSession::~PortalGlobalShortcutSession() {
    // Closing the private connection ends the portal's session, and with it the binding.
    if (!bus_.name().isEmpty()) QDBusConnection::disconnectFromBus(bus_.name());
}

PortalGlobalShortcutSession::Outcome PortalGlobalShortcutSession::bind() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        qDBusRegisterMetaType<PortalShortcutEntry>();
        qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
    });
    bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, shortcutToken("bus"));
    if (!bus_.isConnected()) return Outcome::unavailable;

    auto versionCall = QDBusMessage::createMethodCall(
        shortcutsService, shortcutsPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    versionCall << shortcutsInterface << QStringLiteral("version");
    QDBusReply<QDBusVariant> version = bus_.call(versionCall, QDBus::Block, 5000);
    if (!version.isValid() || version.value().variant().toUInt() < 1) return Outcome::unavailable;

    auto request = [this](const QString& method, QList<QVariant> arguments, QVariantMap options,
                          std::chrono::milliseconds limit) -> std::optional<PortalRequest::Response> {
        const QString token = shortcutToken("request");
        options.insert(QStringLiteral("handle_token"), token);
        arguments.append(options);
        auto call = QDBusMessage::createMethodCall(shortcutsService, shortcutsPath, shortcutsInterface, method);
        call.setArguments(arguments);
        PortalRequest pending(bus_, token);
        return pending.send(call, limit);
    };

    auto created = request(QStringLiteral("CreateSession"), {},
                           {{QStringLiteral("session_handle_token"), shortcutToken("session")}}, sessionAnswer);
    if (!created || created->code != 0) return Outcome::refused;
    session_ = pathText(created->results.value(QStringLiteral("session_handle")));
    if (session_.isEmpty()) return Outcome::refused;

    bus_.connect(shortcutsService, shortcutsPath, shortcutsInterface, QStringLiteral("Activated"), this,
                 SLOT(signalled(QDBusMessage)));
    QVariantMap properties{{QStringLiteral("description"), description_}};
    if (!trigger_.isEmpty()) properties.insert(QStringLiteral("preferred_trigger"), trigger_);
    QList<PortalShortcutEntry> shortcuts{{id_, properties}};
    auto bound = request(QStringLiteral("BindShortcuts"),
                         {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString()},
                         {}, bindingAnswer);
    return bound && bound->code == 0 ? Outcome::bound : Outcome::refused;
}

void PortalGlobalShortcutSession::signalled(const QDBusMessage& message) {
    // Activated(o session_handle, s shortcut_id, t timestamp, a{sv} options): the desktop's other sessions and
    // shortcuts are not ours.
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2) return;
    if (pathText(arguments[0]) != session_ || arguments[1].toString() != id_) return;
    emit activated();
}

PortalGlobalShortcut::PortalGlobalShortcut(QString id, QString description, QKeyCombination combination,
                                           QObject* parent)
    : QObject(parent) {
    session_ = new PortalGlobalShortcutSession(std::move(id), std::move(description), trigger(combination));
    session_->moveToThread(&thread_);
    connect(session_, &PortalGlobalShortcutSession::activated, this, &PortalGlobalShortcut::activated);
    thread_.setObjectName(QStringLiteral("portal-shortcut"));
    thread_.start();
    QMetaObject::invokeMethod(session_, [this, session = session_] {
        const auto outcome = session->bind();
        const State state = outcome == PortalGlobalShortcutSession::Outcome::bound         ? State::bound
                            : outcome == PortalGlobalShortcutSession::Outcome::unavailable ? State::unavailable
                                                                                           : State::refused;
        // Posted to the owner's thread; an owner already being destroyed drops it.
        QMetaObject::invokeMethod(
            this,
            [this, state] {
                state_ = state;
                emit stateChanged(state);
            },
            Qt::QueuedConnection);
    });
}

PortalGlobalShortcut::~PortalGlobalShortcut() {
    thread_.quit(); // also ends a wait for the portal's answer
    thread_.wait();
    delete session_;
}

QString PortalGlobalShortcut::trigger(QKeyCombination combination) {
    const int key = combination.key();
    QString name;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        name = QChar(u'a' + (key - Qt::Key_A));
    else if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_F1 && key <= Qt::Key_F35))
        name = QKeySequence(key).toString(QKeySequence::PortableText);
    else if (key == Qt::Key_Space)
        name = QStringLiteral("space");
    else if (key == Qt::Key_Return)
        name = QStringLiteral("Return");
    else if (key == Qt::Key_Escape)
        name = QStringLiteral("Escape");
    if (name.isEmpty()) return {};
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString text;
    if (modifiers & Qt::ControlModifier) text += QStringLiteral("CTRL+");
    if (modifiers & Qt::AltModifier) text += QStringLiteral("ALT+");
    if (modifiers & Qt::ShiftModifier) text += QStringLiteral("SHIFT+");
    if (modifiers & Qt::MetaModifier) text += QStringLiteral("LOGO+");
    return text + name;
}

} // namespace Platform
