#pragma once

// Short text messages from another process of the same user on this computer, over a local socket: how a
// second instance (started by the desktop for a "pallimor:" address) hands the address to the running one.
//
// The socket lives in the user's private runtime folder (`PrivateRuntimeFolder`) and is readable and writable by
// the user only. Neither end takes the folder or the socket on trust: the server listens only in a folder that
// is private to this user, the sender writes only to a socket of this user in such a folder, and each checks
// the kernel's word for the user at the other end (`PeerCredentials`), so a socket another local user planted
// never receives a message, and another user's message is never taken. One message is one line of UTF-8 text of at
// most the channel's limit (`maximumMessageBytes` unless its server and senders agree on another) ended by its
// newline, without a NUL; a longer line, one that is not UTF-8 or holds a NUL, or one whose sender leaves before its
// newline, is dropped whole with its connection, never acted on in part or with bytes replaced. A peer that sends
// nothing for `silenceLimit` is closed, so a stalled client holds no connection; one whose long message keeps coming is
// not.

#include "Platform/files/FileWriting.h"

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
    tooLong,        // the channel's limit or more
    notALineOfText, // a newline or a NUL in it, or bytes that are not UTF-8
};
MessageCheck checkLocalMessage(const std::string& message, qint64 limit = maximumMessageBytes);

// `<name>` in the private runtime folder; composed only (the server makes the folder when it listens).
std::filesystem::path localChannelPath(const std::string& name);

// Main thread: the server and its signal live on the thread that made it.
//
// One server per channel: a server holds the channel's lock, a file beside the socket ("<name>.lock", locked with
// flock), from its `listen` until it is closed or goes. Only the lock's holder removes a socket and listens, so a
// server that does not answer for a while (its process stopped, or still ending, its queue of connections full) is
// never taken for gone and replaced by a second one; a socket left by a process that ended, whose lock the system
// released with it, is.
class LocalChannelServer : public QObject {
    Q_OBJECT

public:
    enum class ListenResult {
        listening,
        inUse,
        busy,    // another process holds the channel's lock and did not answer within the patience given
        refused, // the folder is not private to this user, or the socket's or the lock's name is another user's
        failed,
    };

    explicit LocalChannelServer(QObject* parent = nullptr);

    // Takes the channel unless a live server already answers there. While another process holds the lock without
    // answering, waits up to `patience` for it to answer (inUse) or to let go. Makes the socket's folder (0700) when it
    // is missing. Blocks up to `patience`, and half a second for each look at the socket.
    ListenResult listen(const std::filesystem::path& path, std::chrono::milliseconds patience = {});
    // Why the last `listen` was refused, or found the channel busy.
    const std::string& refusal() const { return refusal_; }
    // Stops listening and removes the socket, so that later senders learn at once that nobody listens; the lock stays
    // until the server goes: no other process becomes the channel's server while this one is still ending.
    void stopListening();
    // The same, and the channel is let go at once.
    void close();
    bool isListening() const { return server_.isListening(); }
    // How long a connected peer may stay silent before its message is complete; tests shorten it.
    void setSilenceLimit(std::chrono::milliseconds limit) { silenceLimit_ = limit; }
    // The longest line taken on this channel, for a channel whose messages are longer than `maximumMessageBytes`; its
    // senders pass the same limit.
    void setMessageLimit(qint64 limit) { messageLimit_ = limit; }

signals:
    void messageReceived(const QString& message);

private:
    void accept();
    // Takes what `socket` brought into `received`, the bytes of its line so far.
    void read(QLocalSocket& socket, QByteArray& received);

    QLocalServer server_;
    UniqueFd lock_; // the channel's lock, open only while it is held
    std::string refusal_;
    std::chrono::milliseconds silenceLimit_ = silenceLimit;
    qint64 messageLimit_ = maximumMessageBytes;
};

// Blocks while it connects and writes one message, up to `timeout` for the connection and for each part of a long
// message to leave; any thread. False when nobody listens, when the folder, the socket or the listener is not this
// user's, when the message does not fit the channel's `limit` (nothing is written then), or when the listener stops
// taking it before its end.
bool sendLocalMessage(const std::filesystem::path& path, const std::string& message, qint64 limit = maximumMessageBytes,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

} // namespace Platform
