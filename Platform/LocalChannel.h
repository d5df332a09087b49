#pragma once

// Short text messages from another process of the same user on this computer, over a local socket: how a
// second instance (started by the desktop for a "pallimor:" address) hands the address to the running one.
//
// The socket lives in the user's runtime folder (private to the user) and is readable and writable by the user
// only. One message is one line of at most `maximumMessageBytes`; a longer one is dropped with its connection.

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>
#include <filesystem>
#include <string>

namespace Platform {

inline constexpr qint64 maximumMessageBytes = 16 * 1024;

// `$XDG_RUNTIME_DIR/<name>`, or the temporary folder with the user's id in the name when there is none.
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
