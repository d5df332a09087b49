#include "Platform/portal/ScreenCastPortal.h"

#include "Platform/portal/PortalRequest.h"

#include <QAtomicInteger>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

#include <fcntl.h>

namespace Platform {

namespace {

const QString screenCastService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString screenCastPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenCastInterface = QStringLiteral("org.freedesktop.portal.ScreenCast");

// The portal's own numbers.
constexpr uint sourceMonitor = 1;
constexpr uint sourceWindow = 2;
constexpr uint cursorEmbedded = 2;
constexpr uint cursorMetadata = 4;
constexpr uint persistUntilRevoked = 2;

// A short call answers at once; a call that may show the dialog waits as long as a user may take over it.
constexpr std::chrono::seconds quickAnswer(30);
constexpr std::chrono::minutes userAnswer(5);

QString nextToken(const char* what) {
    static QAtomicInteger<quint32> counter = 0;
    return QStringLiteral("pallimor_%1_%2").arg(QLatin1String(what)).arg(++counter);
}

QDBusConnection privateBus() {
    // A private connection: the session ends with it, and its signals reach this thread's event loop only.
    static QAtomicInteger<quint32> counter = 0;
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("pallimor-screencast-%1").arg(++counter));
}

QVariant unwrappedValue(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<uint> screenCastProperty(QDBusConnection& bus, const char* name) {
    auto call = QDBusMessage::createMethodCall(
        screenCastService, screenCastPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << screenCastInterface << QString::fromLatin1(name);
    QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, 5000);
    if (!reply.isValid()) return std::nullopt;
    bool ok = false;
    const uint value = reply.value().variant().toUInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// A pair of integers the portal sends as a structure "(ii)".
std::optional<std::pair<int, int>> intPair(const QVariant& value) {
    const QVariant plain = unwrappedValue(value);
    if (plain.metaType() != QMetaType::fromType<QDBusArgument>()) return std::nullopt;
    const QDBusArgument argument = plain.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(ii)")) return std::nullopt;
    int first = 0, second = 0;
    argument.beginStructure();
    argument >> first >> second;
    argument.endStructure();
    return std::pair(first, second);
}

// The first stream of Start's "streams", a(ua{sv}).
std::optional<ScreenCastPortal::Stream> firstStream(const QVariant& streams) {
    const QVariant plain = unwrappedValue(streams);
    if (plain.metaType() != QMetaType::fromType<QDBusArgument>()) return std::nullopt;
    const QDBusArgument argument = plain.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(ua{sv})")) return std::nullopt;
    std::optional<ScreenCastPortal::Stream> first;
    argument.beginArray();
    while (!argument.atEnd()) {
        uint node = 0;
        QVariantMap properties;
        argument.beginStructure();
        argument >> node >> properties;
        argument.endStructure();
        if (first) continue;
        ScreenCastPortal::Stream stream;
        stream.node = node;
        if (auto position = intPair(properties.value(QStringLiteral("position")))) {
            stream.x = position->first;
            stream.y = position->second;
        }
        if (auto size = intPair(properties.value(QStringLiteral("size")))) {
            stream.width = size->first;
            stream.height = size->second;
        }
        first = stream;
    }
    argument.endArray();
    return first;
}

} // namespace

struct ScreenCastPortal::Impl {
    QDBusConnection bus = privateBus();
    QString session;
    Stream stream;
    std::string restoreToken;

    PortalRequest::Response request(const QString& method, QList<QVariant> arguments, QVariantMap options,
                                    std::chrono::milliseconds limit) {
        const QString token = nextToken("request");
        options.insert(QStringLiteral("handle_token"), token);
        auto call = QDBusMessage::createMethodCall(screenCastService, screenCastPath, screenCastInterface, method);
        arguments.append(options);
        call.setArguments(arguments);
        PortalRequest pending(bus, token);
        std::optional<PortalRequest::Response> response = pending.send(call, limit);
        if (!response) {
            const QString why = pending.callError().isEmpty() ? QStringLiteral("no answer") : pending.callError();
            throw ScreenCastPortalError(ScreenCastPortalError::Kind::failed, "the desktop's screen sharing failed at " +
                                                                                 method.toStdString() + ": " +
                                                                                 why.toStdString());
        }
        if (response->code == 1)
            throw ScreenCastPortalError(ScreenCastPortalError::Kind::cancelled,
                                        "the screen sharing was cancelled in the desktop's dialog");
        if (response->code != 0)
            throw ScreenCastPortalError(ScreenCastPortalError::Kind::failed,
                                        "the desktop's screen sharing refused " + method.toStdString());
        return *response;
    }

    void open(const Choice& choice) {
        if (!bus.isConnected())
            throw ScreenCastPortalError(ScreenCastPortalError::Kind::unavailable, "there is no session bus");
        const std::optional<uint> version = screenCastProperty(bus, "version");
        if (!version)
            throw ScreenCastPortalError(ScreenCastPortalError::Kind::unavailable,
                                        "the desktop offers no screen sharing portal");
        const uint sourceTypes = screenCastProperty(bus, "AvailableSourceTypes").value_or(sourceMonitor);
        const uint cursorModes = screenCastProperty(bus, "AvailableCursorModes").value_or(0);
        const uint wanted = choice.source == Source::window ? sourceWindow : sourceMonitor;
        if (!(sourceTypes & wanted))
            throw ScreenCastPortalError(ScreenCastPortalError::Kind::unavailable,
                                        choice.source == Source::window
                                            ? "this desktop's screen sharing offers no single windows"
                                            : "this desktop's screen sharing offers no monitors");

        QVariantMap created = request(QStringLiteral("CreateSession"), {},
                                      {{QStringLiteral("session_handle_token"), nextToken("session")}}, quickAnswer)
                                  .results;
        session = unwrappedValue(created.value(QStringLiteral("session_handle"))).toString();
        if (session.isEmpty())
            throw ScreenCastPortalError(ScreenCastPortalError::Kind::failed,
                                        "the desktop's screen sharing opened no session");

        QVariantMap select{{QStringLiteral("types"), wanted}, {QStringLiteral("multiple"), false}};
        if (cursorModes & cursorMetadata) {
            select.insert(QStringLiteral("cursor_mode"), cursorMetadata);
            stream.pointerAsMetadata = true;
        } else if (cursorModes & cursorEmbedded) {
            select.insert(QStringLiteral("cursor_mode"), cursorEmbedded);
        }
        if (*version >= 4) {
            select.insert(QStringLiteral("persist_mode"), persistUntilRevoked);
            if (!choice.restoreToken.empty())
                select.insert(QStringLiteral("restore_token"), QString::fromStdString(choice.restoreToken));
        }
        request(QStringLiteral("SelectSources"), {QVariant::fromValue(QDBusObjectPath(session))}, select, userAnswer);

        QVariantMap started =
            request(QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(session)), QString()}, {}, userAnswer)
                .results;
        std::optional<Stream> shared = firstStream(started.value(QStringLiteral("streams")));
        if (!shared)
            throw ScreenCastPortalError(ScreenCastPortalError::Kind::failed,
                                        "the desktop's screen sharing started no stream");
        shared->pointerAsMetadata = stream.pointerAsMetadata;
        stream = *shared;
        restoreToken = unwrappedValue(started.value(QStringLiteral("restore_token"))).toString().toStdString();
    }

    void close() {
        if (!session.isEmpty()) {
            auto call = QDBusMessage::createMethodCall(
                screenCastService, session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close"));
            bus.call(call, QDBus::Block, 5000);
            session.clear();
        }
        const QString name = bus.name();
        bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(name);
    }
};

bool ScreenCastPortal::available() {
    QDBusConnection bus = privateBus();
    const bool offered = bus.isConnected() && screenCastProperty(bus, "version").has_value();
    const QString name = bus.name();
    bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
    return offered;
}

ScreenCastPortal::ScreenCastPortal(Choice choice) : impl_(std::make_unique<Impl>()) {
    try {
        impl_->open(choice);
    } catch (...) {
        impl_->close();
        throw;
    }
}

ScreenCastPortal::~ScreenCastPortal() { impl_->close(); }

const ScreenCastPortal::Stream& ScreenCastPortal::stream() const { return impl_->stream; }

const std::string& ScreenCastPortal::restoreToken() const { return impl_->restoreToken; }

UniqueFd ScreenCastPortal::openPipeWireRemote() {
    auto call = QDBusMessage::createMethodCall(screenCastService, screenCastPath, screenCastInterface,
                                               QStringLiteral("OpenPipeWireRemote"));
    call << QVariant::fromValue(QDBusObjectPath(impl_->session)) << QVariantMap();
    QDBusReply<QDBusUnixFileDescriptor> reply = impl_->bus.call(call, QDBus::Block, 30000);
    if (!reply.isValid() || !reply.value().isValid())
        throw ScreenCastPortalError(ScreenCastPortalError::Kind::failed,
                                    "the desktop's screen sharing gave no PipeWire connection: " +
                                        reply.error().message().toStdString());
    // The reply's descriptor closes with it.
    const int fd = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        throw ScreenCastPortalError(ScreenCastPortalError::Kind::failed,
                                    "the PipeWire connection of the screen sharing could not be kept");
    return UniqueFd(fd);
}

} // namespace Platform
