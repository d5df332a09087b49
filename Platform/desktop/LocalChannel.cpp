#include "Platform/desktop/LocalChannel.h"

#include "Platform/desktop/PeerCredentials.h"
#include "Platform/files/PrivateRuntimeFolder.h"
#include "Platform/foundation/PlatformLog.h"
#include "Platform/foundation/TextFormat.h"

#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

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

std::filesystem::path lockPath(const std::filesystem::path& socket) {
    auto path = socket;
    path += ".lock";
    return path;
}

// The lock file, opened (made 0600 when missing) without following a link; the folder is this user's alone. An
// empty descriptor with errno set when it cannot be opened.
UniqueFd openLock(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat info {};
    if (fd && (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))) {
        errno = EINVAL;
        return {};
    }
    return fd;
}

// Never blocks: false while another open file holds the lock.
bool takeLock(const UniqueFd& fd) {
    for (;;) {
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// One line of text: no newline (the line's end) and no NUL within it, which a path or an address handed on would be
// taken as ending at; UTF-8 throughout.
bool isLineOfText(const std::string& text) {
    return text.find_first_of(std::string_view("\n\0", 2)) == std::string::npos && isUtf8(text);
}

} // namespace

MessageCheck checkLocalMessage(const std::string& message, qint64 limit) {
    if (message.size() >= static_cast<size_t>(limit)) return MessageCheck::tooLong;
    if (!isLineOfText(message)) return MessageCheck::notALineOfText;
    return MessageCheck::fits;
}

std::filesystem::path localChannelPath(const std::string& name) { return PrivateRuntimeFolder::location() / name; }

LocalChannelServer::LocalChannelServer(QObject* parent) : QObject(parent) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &LocalChannelServer::accept);
}

LocalChannelServer::ListenResult LocalChannelServer::listen(const std::filesystem::path& path,
                                                            std::chrono::milliseconds patience) {
    refusal_.clear();
    const auto lockFile = lockPath(path);
    try {
        PrivateRuntimeFolder::prepare(path.parent_path());
        PrivateRuntimeFolder::requireOwnEntry(path);
        PrivateRuntimeFolder::requireOwnEntry(lockFile);
    } catch (const PrivateRuntimeFolder::Refused& error) {
        refusal_ = error.what();
        return ListenResult::refused;
    }
    if (!lock_) {
        UniqueFd fd = openLock(lockFile);
        if (!fd) {
            refusal_ = FileError("open", lockFile, errno).what();
            return ListenResult::failed;
        }
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!takeLock(fd)) {
            if (someoneListens(path)) return ListenResult::inUse;
            if (std::chrono::steady_clock::now() >= deadline) {
                refusal_ = "another process of this user holds the channel and does not answer";
                return ListenResult::busy;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        lock_ = std::move(fd);
    }
    // A server that takes no lock (an older program's) may still answer there.
    if (someoneListens(path)) {
        lock_ = {};
        return ListenResult::inUse;
    }
    QLocalServer::removeServer(socketName(path));
    return server_.listen(socketName(path)) ? ListenResult::listening : ListenResult::failed;
}

void LocalChannelServer::stopListening() { server_.close(); }

void LocalChannelServer::close() {
    server_.close();
    lock_ = {};
}

void LocalChannelServer::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerCredentials::isThisUser(static_cast<int>(socket->socketDescriptor()))) {
            socket->abort();
            continue;
        }
        // Silence is measured from the connection, then from each part of the message: a long one comes in many.
        auto* silence = new QTimer(socket);
        silence->setSingleShot(true);
        connect(silence, &QTimer::timeout, socket, &QLocalSocket::abort);
        silence->start(silenceLimit_);
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket = QPointer<QLocalSocket>(socket), silence, received] {
                    if (!socket) return;
                    silence->start(silenceLimit_);
                    read(*socket, *received);
                });
    }
}

void LocalChannelServer::read(QLocalSocket& socket, QByteArray& received) {
    // Only the part that just came is searched for the newline, so that a long message is read in one pass.
    const qsizetype searchedFrom = received.size();
    received += socket.readAll();
    const qsizetype end = received.indexOf('\n', searchedFrom);
    // No newline yet: an over-long line is dropped before it is whole; a short one waits for the rest.
    if (end < 0) {
        if (received.size() > messageLimit_) socket.abort();
        return;
    }
    received.truncate(end);
    if (received.size() > messageLimit_ || !isLineOfText(received.toStdString())) {
        socket.abort();
        return;
    }
    // One message a connection: whatever follows its line is not read.
    disconnect(&socket, &QLocalSocket::readyRead, this, nullptr);
    socket.disconnectFromServer();
    emit messageReceived(QString::fromUtf8(received));
}

bool sendLocalMessage(const std::filesystem::path& path, const std::string& message, qint64 limit,
                      std::chrono::milliseconds timeout) {
    if (checkLocalMessage(message, limit) != MessageCheck::fits) return false;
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
    // A long message leaves in parts, as the listener reads them: the time-out is for a part that does not leave.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(static_cast<int>(timeout.count()))) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(static_cast<int>(timeout.count()));
    return true;
}

} // namespace Platform
