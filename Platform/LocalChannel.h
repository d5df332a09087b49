#pragma once

// Short text messages from another process of the same user on this computer, over a local socket: how a
// second instance (started by the desktop for a "pallimor:" address) hands the address to the running one.
//
// The socket lives in a folder private to the user (`privateRuntimeFolder`, LocalPeer.h), and each end checks that
// the process at the other runs as the same user. One message is one line of at most `maximumMessageBytes`; a longer
// one is dropped with its connection.

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>
#include <filesystem>
#include <string>

namespace Platform {

inline constexpr qint64 maximumMessageBytes = 16 * 1024;

// `<private runtime folder>/<name>`; empty (nothing can listen or send there) when the user has no private folder.
std::filesystem::path localChannelPath(const std::string& name);

// Main thread: the server and its signal live on the thread that made it.
class LocalChannelServer : public QObject {
    Q_OBJECT

public:
    enum class ListenResult { listening, inUse, failed };

    explicit LocalChannelServer(QObject* parent = nullptr);

    // Takes the socket unless a live server already answers there (a stale socket file is replaced).
    ListenResult listen(const std::filesystem::path& path);
    void close();
    bool isListening() const { return server_.isListening(); }

signals:
    void messageReceived(const QString& message);

private:
    void accept();

    QLocalServer server_;
};

// Blocks (up to `timeout`) while it connects and writes one message; any thread. False when nobody listens.
bool sendLocalMessage(const std::filesystem::path& path, const std::string& message,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

} // namespace Platform
