#pragma once

// Short text messages from another process of the same user on this computer, over a local socket: how a
// second instance (started by the desktop for a "pallimor:" address) hands the address to the running one.
//
// The socket lives in the user's private runtime folder (`PrivateRuntimeFolder`) and is readable and writable by
// the user only. Neither end takes the folder or the socket on trust: the server listens only in a folder that
// is private to this user, the sender writes only to a socket of this user in such a folder, and each checks
// the kernel's word for the user at the other end (`PeerCredentials`), so a socket another local user planted
// never receives a message, and another user's message is never taken. One message is one line of UTF-8 text of at
// most `maximumMessageBytes` ended by its newline; a longer line, one that is not UTF-8, or one whose sender leaves
// before its newline, is dropped whole with its connection, never acted on in part or with bytes replaced. A peer
// that sends nothing for `silenceLimit` is closed, so a stalled client holds no connection.

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>

#include <chrono>
#include <filesystem>
#include <string>

namespace Platform {

inline constexpr qint64 maximumMessageBytes = 16 * 1024;
inline constexpr std::chrono::milliseconds silenceLimit{2000};

// Whether a message can travel: what `sendLocalMessage` refuses to send, so that a sender can say why.
enum class MessageCheck {
    fits,
    tooLong,        // `maximumMessageBytes` or more
    notALineOfText, // a newline in it, or bytes that are not UTF-8
};
MessageCheck checkLocalMessage(const std::string& message);

// `<name>` in the private runtime folder; composed only (the server makes the folder when it listens).
std::filesystem::path localChannelPath(const std::string& name);

// Main thread: the server and its signal live on the thread that made it.
class LocalChannelServer : public QObject {
    Q_OBJECT

public:
    enum class ListenResult {
        listening,
        inUse,
        refused, // the folder is not private to this user, or the socket's name is taken by another user
        failed,
    };

    explicit LocalChannelServer(QObject* parent = nullptr);

    // Takes the socket unless a live server already answers there (a stale socket file is replaced). Makes the
    // socket's folder (0700) when it is missing.
    ListenResult listen(const std::filesystem::path& path);
    // Why the last `listen` was refused.
    const std::string& refusal() const { return refusal_; }
    void close();
    bool isListening() const { return server_.isListening(); }
    // How long a connected peer may stay silent before its message is complete; tests shorten it.
    void setSilenceLimit(std::chrono::milliseconds limit) { silenceLimit_ = limit; }

signals:
    void messageReceived(const QString& message);

private:
    void accept();
    void read(QLocalSocket* socket);

    QLocalServer server_;
    std::string refusal_;
    std::chrono::milliseconds silenceLimit_ = silenceLimit;
};

// Blocks (up to `timeout`) while it connects and writes one message; any thread. False when nobody listens, when
// the folder, the socket or the listener is not this user's, or when the message does not fit (nothing is written
// then).
bool sendLocalMessage(const std::filesystem::path& path, const std::string& message,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

} // namespace Platform
