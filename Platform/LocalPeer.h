#pragma once

// Who may talk to us over a local socket: only this user. Two checks, both needed because a socket file's own
// mode is not enforced everywhere and a shared temporary folder can be prepared by someone else ahead of us:
//  - the socket lives in a folder that belongs to this user and that nobody else may enter (0700);
//  - the process at the other end of a connection runs as this user (the kernel's SO_PEERCRED), checked on
//    both sides: the listener drops a stranger, and a sender never hands its message (a sign-in token) to one.

#include <filesystem>
#include <optional>

namespace Platform {

// `$XDG_RUNTIME_DIR` when it is absolute, owned by this user and closed to others; otherwise
// "<temporary folder>/pallimor-<uid>", made 0700 when missing. Nothing when neither is safe (a folder of that
// name that is a link, belongs to someone else or is open to others is never used).
std::optional<std::filesystem::path> privateRuntimeFolder();

// Whether `path` is a real folder (not a link) owned by this user with no access for group or others.
bool isPrivateFolder(const std::filesystem::path& path);

// Whether the peer of a connected local socket runs as this user.
bool peerIsThisUser(int socketDescriptor);

} // namespace Platform
