#include "Platform/LocalPeer.h"

#include <QDir>

#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

bool isPrivateFolder(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

std::optional<std::filesystem::path> privateRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && std::filesystem::path(runtime).is_absolute() && isPrivateFolder(runtime)) {
        return std::filesystem::path(runtime);
    }
    auto folder = std::filesystem::path(QDir::tempPath().toStdString()) / ("pallimor-" + std::to_string(::getuid()));
    ::mkdir(folder.c_str(), 0700); // an existing one is judged below like any other
    if (!isPrivateFolder(folder)) return std::nullopt;
    return folder;
}

bool peerIsThisUser(int socketDescriptor) {
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return size == sizeof(credentials) && credentials.uid == ::getuid();
}

} // namespace Platform
