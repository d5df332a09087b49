#pragma once

// Receiving one audio file of the music library into an open file, and the checks it must pass before anyone
// uses it. Blocks on the network and the disk: call it on the thread pool.

#include "Platform/HttpClient.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace PallimorCloud {

struct MusicDownload {
    // GETs `url` into the descriptor (which names `path`) and checks what arrived: status 200, no more than
    // `byteLimit` bytes, at least one byte, a content type of sound (or untyped bytes), and that it decodes as
    // sound. Throws MusicLibraryError::downloadFailed with `title` and the reason; the file is the caller's to
    // remove.
    static void receive(const Platform::HttpClient& session, const std::string& url, int fd,
                        const std::filesystem::path& path, int64_t byteLimit, const std::string& title);

    // True for "audio/…" and "application/octet-stream", parameters and case aside. Servers label songs one of
    // these ways; an HTML error page or a JSON answer under status 200 is neither.
    static bool isAudioContentType(const std::string& contentType);
};

} // namespace PallimorCloud
