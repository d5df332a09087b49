#include "Platform/desktop/LocalChannel.h"

#include "Platform/desktop/PeerCredentials.h"
#include "Platform/files/PrivateRuntimeFolder.h"
#include "Platform/foundation/PlatformLog.h"
#include "Platform/foundation/TextFormat.h"

#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace Platform {

namespace {

QString socketName(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

bool someoneListens(const std::filesystem::path& path) {
    QLocalSocket probe;
    probe.connectToServer(socketName(path));
    bool live = probe.waitForConnected(500);
    probe.abort();
    return live;
}

} // namespace

MessageCheck checkLocalMessage(const std::string& message) {
    if (message.size() >= static_cast<size_t>(maximumMessageBytes)) return MessageCheck::tooLong;
    if (message.find('\n') != std::string::npos || !isUtf8(message)) return MessageCheck::notALineOfText;
    return MessageCheck::fits;
}

std::filesystem::path localChannelPath(const std::string& name) { return PrivateRuntimeFolder::location() / name; }

LocalChannelServer::LocalChannelServer(QObject* parent) : QObject(parent) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &LocalChannelServer::accept);
}

LocalChannelServer::ListenResult LocalChannelServer::listen(const std::filesystem::path& path) {
    refusal_.clear();
    try {
        PrivateRuntimeFolder::prepare(path.parent_path());
        PrivateRuntimeFolder::requireOwnEntry(path);
    } catch (const PrivateRuntimeFolder::Refused& error) {
        refusal_ = error.what();
        return ListenResult::refused;
    }
    if (someoneListens(path)) return ListenResult::inUse;
    QLocalServer::removeServer(socketName(path));
    return server_.listen(socketName(path)) ? ListenResult::listening : ListenResult::failed;
}

void LocalChannelServer::close() { server_.close(); }

void LocalChannelServer::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerCredentials::isThisUser(static_cast<int>(socket->socketDescriptor()))) {
            socket->abort();
            continue;
        }
        // Silence is measured from the connection: a whole message is one short write.
        auto* silence = new QTimer(socket);
        silence->setSingleShot(true);
        connect(silence, &QTimer::timeout, socket, &QLocalSocket::abort);
        silence->start(silenceLimit_);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket = QPointer<QLocalSocket>(socket)] {
            if (socket) read(socket);
        });
    }
}

void LocalChannelServer::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        // No newline yet: an over-long line is dropped before it is whole; a short one waits for the rest.
        if (socket->bytesAvailable() > maximumMessageBytes) socket->abort();
        return;
    }
    // At most the limit and the newline; a line that does not end within them is longer than the limit.
    QByteArray line = socket->readLine(maximumMessageBytes + 2);
    if (!line.endsWith('\n')) {
        socket->abort();
        return;
    }
    line.chop(1);
    if (!isUtf8(line.toStdString())) {
        socket->abort();
        return;
    }
    socket->disconnectFromServer();
    emit messageReceived(QString::fromUtf8(line));
}

bool sendLocalMessage(const std::filesystem::path& path, const std::string& message,
                      std::chrono::milliseconds timeout) {
    if (checkLocalMessage(message) != MessageCheck::fits) return false;
    try {
        PrivateRuntimeFolder::requirePrivate(path.parent_path());
        PrivateRuntimeFolder::requireOwnEntry(path);
    } catch (const PrivateRuntimeFolder::Refused& error) {
        qCWarning(platformLog, "no message sent to %s: %s", path.c_str(), error.what());
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(socketName(path));
    if (!socket.waitForConnected(static_cast<int>(timeout.count()))) return false;
    if (!PeerCredentials::isThisUser(static_cast<int>(socket.socketDescriptor()))) {
        socket.abort();
        return false;
    }
    socket.write(QByteArray::fromStdString(message + "\n"));
    if (!socket.waitForBytesWritten(static_cast<int>(timeout.count()))) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(static_cast<int>(timeout.count()));
    return true;
}

} // namespace Platform
