#include "PallimorCloud/Music/MusicDownload.h"

#include "PallimorCloud/Music/MusicLibraryError.h"
#include "PallimorCloud/Service/CloudLog.h"
#include "Platform/files/FileWriting.h"
#include "Platform/media/decoding/AudioTrackDecoder.h"
#include "Platform/media/libav/MediaError.h"

#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace PallimorCloud {

namespace {

const char* const offlineReason = "check your internet connection and try again.";
const char* const tooLargeReason = "the file is larger than the music library allows.";
const char* const notAudioReason = "the file that arrived isn't a song.";

// Enough decoded sound to tell a song from a file that only starts like one.
constexpr int decodeCheckFrames = 4800;

bool decodesAsSound(const std::filesystem::path& path) {
    try {
        Platform::AudioTrackDecoder decoder(path, 0, {48000, 2});
        return !decoder.read(decodeCheckFrames).empty();
    } catch (const std::exception& error) {
        qCWarning(cloudLog) << "a music file did not decode:" << error.what();
        return false;
    }
}

} // namespace

void MusicDownload::receive(const Platform::HttpClient& session, const std::string& url, int fd,
                            const std::filesystem::path& path, int64_t byteLimit, const std::string& title,
                            const Platform::TransferLimits& limits) {
    Platform::HttpRequest request;
    request.url = url;
    limits.applyTo(request);
    int64_t received = 0;
    bool tooLarge = false;
    std::string writeFailure;
    request.onBodyData = [&](const char* data, size_t size) {
        if (received + int64_t(size) > byteLimit) {
            tooLarge = true;
            return false;
        }
        try {
            Platform::writeAll(fd, std::string_view(data, size), path);
        } catch (const Platform::FileError& error) {
            writeFailure = error.what();
            return false;
        }
        received += int64_t(size);
        return true;
    };
    Platform::HttpResponse response;
    try {
        response = session.perform(request);
    } catch (const Platform::HttpError& error) {
        if (tooLarge) throw MusicLibraryError::downloadFailed(title, tooLargeReason);
        if (!writeFailure.empty()) throw MusicLibraryError::downloadFailed(title, writeFailure);
        qCWarning(cloudLog) << "a music download failed:" << error.what();
        throw MusicLibraryError::downloadFailed(title, offlineReason);
    }
    if (response.status != 200) {
        throw MusicLibraryError::downloadFailed(title, "the library answered with an error (" +
                                                           std::to_string(response.status) + ").");
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size < 1) {
        throw MusicLibraryError::downloadFailed(title, "the file arrived empty.");
    }
    if (auto type = response.header("Content-Type"); !type || !isAudioContentType(*type)) {
        throw MusicLibraryError::downloadFailed(title, notAudioReason);
    }
    if (::fsync(fd) != 0) {
        throw MusicLibraryError::downloadFailed(title, Platform::FileError("sync", path, errno).what());
    }
    if (!decodesAsSound(path)) throw MusicLibraryError::downloadFailed(title, notAudioReason);
}

bool MusicDownload::isAudioContentType(const std::string& contentType) {
    const QString type = QString::fromStdString(contentType).section(';', 0, 0).trimmed().toLower();
    return type.startsWith(QLatin1String("audio/")) && type.size() > 6;
}

} // namespace PallimorCloud
