#pragma once

// Receiving one audio file of the music library into an open file, and the checks it must pass before anyone
// uses it. Blocks on the network and the disk: call it on the thread pool.

#include "Platform/network/HttpClient.h"
#include "Platform/network/TransferLimits.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace PallimorCloud {

struct MusicDownload {
    // GETs `url` into the descriptor (which names `path`) within `limits` and checks what arrived: status 200, no
    // more than `byteLimit` bytes, at least one byte, a content type of sound, and that it decodes as sound.
    // Throws MusicLibraryError::downloadFailed with `title` and the reason; the file is the caller's to remove.
    static void receive(const Platform::HttpClient& session, const std::string& url, int fd,
                        const std::filesystem::path& path, int64_t byteLimit, const std::string& title,
                        const Platform::TransferLimits& limits);

    // True for "audio/…", parameters and case aside. A song is labelled so; an HTML error page, a JSON answer
    // under status 200 or untyped bytes are not, and an answer without a type is not taken either: what reaches
    // the decoders must say it is sound.
    static bool isAudioContentType(const std::string& contentType);
};

} // namespace PallimorCloud
