#include "Platform/LocalChannel.h"

#include <QDir>
#include <QLocalSocket>
#include <QPointer>

#include <cstdlib>
#include <unistd.h>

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

std::filesystem::path localChannelPath(const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0' && std::filesystem::path(runtime).is_absolute()) {
        return std::filesystem::path(runtime) / name;
    }
    return std::filesystem::path(QDir::tempPath().toStdString()) / (name + "-" + std::to_string(::getuid()));
}

LocalChannelServer::LocalChannelServer(QObject* parent) : QObject(parent) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &LocalChannelServer::accept);
}

LocalChannelServer::ListenResult LocalChannelServer::listen(const std::filesystem::path& path) {
    if (someoneListens(path)) return ListenResult::inUse;
    QLocalServer::removeServer(socketName(path));
    return server_.listen(socketName(path)) ? ListenResult::listening : ListenResult::failed;
}

void LocalChannelServer::close() { server_.close(); }

void LocalChannelServer::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket = QPointer<QLocalSocket>(socket)] {
            if (!socket) return;
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maximumMessageBytes) socket->abort();
                return;
            }
            QByteArray line = socket->readLine(maximumMessageBytes + 1);
            socket->disconnectFromServer();
            if (line.endsWith('\n')) line.chop(1);
            emit messageReceived(QString::fromUtf8(line));
        });
    }
}

bool sendLocalMessage(const std::filesystem::path& path, const std::string& message,
                      std::chrono::milliseconds timeout) {
    if (message.size() >= static_cast<size_t>(maximumMessageBytes) || message.find('\n') != std::string::npos) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(socketName(path));
    if (!socket.waitForConnected(static_cast<int>(timeout.count()))) return false;
    socket.write(QByteArray::fromStdString(message + "\n"));
    if (!socket.waitForBytesWritten(static_cast<int>(timeout.count()))) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(static_cast<int>(timeout.count()));
    return true;
}

} // namespace Platform
