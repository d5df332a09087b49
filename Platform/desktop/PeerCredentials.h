#pragma once

// Who is at the other end of a local (Unix-domain) socket, as the kernel reports it (SO_PEERCRED): what each
// end of a channel between this user's processes checks before it trusts a message or sends one. Both ends
// check, so neither a socket planted by another user nor a client of another user gets through, even where the
// socket's folder or mode were to let them. Non-blocking; any thread.

#include <sys/types.h>

#include <optional>

namespace Platform {

struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;

    // Nothing when `socketDescriptor` is not a connected local socket.
    static std::optional<PeerCredentials> of(int socketDescriptor);
    // True only when the peer runs as this process's effective user.
    static bool isThisUser(int socketDescriptor);
};

} // namespace Platform
