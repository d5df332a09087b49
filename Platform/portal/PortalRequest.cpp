#include "Platform/portal/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QTimer>

namespace Platform {

namespace {

const QString requestService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace

QString PortalRequest::requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

PortalRequest::PortalRequest(QDBusConnection bus, const QString& token)
    : bus_(std::move(bus)), path_(requestPath(bus_, token)) {
    bus_.connect(requestService, path_, requestInterface, QStringLiteral("Response"), this,
                 SLOT(responded(QDBusMessage)));
}

PortalRequest::~PortalRequest() {
    bus_.disconnect(requestService, path_, requestInterface, QStringLiteral("Response"), this,
                    SLOT(responded(QDBusMessage)));
}

std::optional<PortalRequest::Response> PortalRequest::send(const QDBusMessage& call, std::chrono::milliseconds limit) {
    QEventLoop loop;
    loop_ = &loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QDBusPendingCallWatcher watcher(bus_.asyncCall(call));
    connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [this, &loop](QDBusPendingCallWatcher* finished) {
        if (finished->isError()) {
            callError_ = finished->error().message();
            loop.quit();
        }
    });
    timer.start(limit);
    if (!response_ && callError_.isEmpty()) loop.exec();
    loop_ = nullptr;
    return response_;
}

void PortalRequest::responded(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 2) return;
    Response response;
    response.code = arguments[0].toUInt();
    response.results = qdbus_cast<QVariantMap>(arguments[1]);
    response_ = std::move(response);
    if (loop_) loop_->quit();
}

} // namespace Platform
