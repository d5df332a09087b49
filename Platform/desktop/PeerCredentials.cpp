#include "Platform/desktop/PeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace Platform {

std::optional<PeerCredentials> PeerCredentials::of(int socketDescriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (socketDescriptor < 0 || ::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials)) {
        return std::nullopt;
    }
    return PeerCredentials{credentials.pid, credentials.uid, credentials.gid};
}

bool PeerCredentials::isThisUser(int socketDescriptor) {
    auto peer = of(socketDescriptor);
    return peer && peer->uid == ::geteuid();
}

} // namespace Platform
