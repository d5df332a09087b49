#pragma once

// The editor's link to the cloud service's music library: the catalog, the filters of the music panel, the
// addresses of a track's files, and a cache of downloaded songs on this computer.
//
// The catalog and the files are plain GETs with no token or header of ours: the library is public. The base
// address follows the cloud's rule (https, or plain http only to this computer's loopback), and the HTTP client
// refuses anything else before connecting.
//
// The cache is one private folder (0700) with one folder per track id. A download never lands half-written or
// unchecked: it streams into a uniquely named staging file inside the track's folder, capped in size, and only a
// file that arrived whole, with an audio content type, and that decodes as sound is renamed into place. Every
// failure removes the staging file and a track folder it left empty, so a refused download leaves the cache as
// it was.
//
// The client is an immutable value: copy it and use it from any thread. `catalog`, `download` and `fetchPreview`
// run their network and disk work on the thread pool and take a copy of the client with them, so the awaiting
// object may go away meanwhile; the rest are pure, except `cachedFile`, which looks at the disk.

#include "PallimorCloud/Music/LibraryTrack.h"
#include "PallimorCloud/Music/MusicLibraryError.h"
#include "Platform/files/PrivateTemporaryFile.h"
#include "Platform/network/HttpClient.h"
#include "Platform/network/TransferLimits.h"

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace PallimorCloud {

class MusicLibraryClient {
public:
    // A song of ten minutes is a few tens of megabytes even as WAV at CD quality; anything far beyond that is not a
    // song, and would fill the disk.
    static constexpr int64_t defaultDownloadByteLimit = int64_t(200) << 20;

    MusicLibraryClient(std::string baseURL, std::filesystem::path cacheDirectory,
                       std::shared_ptr<const Platform::HttpClient> session,
                       int64_t downloadByteLimit = defaultDownloadByteLimit);

    // How long the catalog and a song may take; a server that trickles them fails the call instead of holding it.
    void setTransferLimits(Platform::TransferLimits catalog, Platform::TransferLimits song) {
        catalogLimits_ = catalog;
        songLimits_ = song;
    }

    const std::string& baseURL() const { return baseURL_; }
    const std::filesystem::path& cacheDirectory() const { return cacheDirectory_; }
    int64_t downloadByteLimit() const { return downloadByteLimit_; }

    // One GET of the catalog; the well-formed tracks in catalog order. Throws MusicLibraryError.
    QCoro::Task<std::vector<LibraryTrack>> catalog() const;
    // Lenient: entries that fail to decode or are not well formed are dropped, the first well-formed entry of an
    // id wins, and a body that is not a catalog gives no tracks. Never throws.
    static std::vector<LibraryTrack> decodeTracks(const std::string& body);

    // The preview's address when the track has one, else the full file's.
    std::string streamURL(const LibraryTrack& track) const;
    std::string fileURL(const LibraryTrack& track) const;

    // The cached full file, when a regular file (not a link) is there. Looks at the disk; nothing about the file is
    // checked beyond that, since only checked files are ever moved in.
    std::optional<std::filesystem::path> cachedFile(const LibraryTrack& track) const;
    // The cached file, or the track downloaded, checked and moved into the cache. Throws MusicLibraryError
    // (downloadFailed).
    QCoro::Task<std::filesystem::path> download(LibraryTrack track) const;
    // The preview (or the full file, without one) fetched into a private temporary file with the same checks as a
    // download, for a player that plays files. Nothing enters the cache. Throws MusicLibraryError (downloadFailed).
    QCoro::Task<std::shared_ptr<Platform::PrivateTemporaryFile>> fetchPreview(LibraryTrack track) const;

    // The tracks whose moods hold the lower-cased mood (when one is given) and whose title, artist, moods and
    // genres hold every white-space separated term of the query, ignoring case; in their order.
    static std::vector<LibraryTrack> search(const std::vector<LibraryTrack>& tracks, const std::string& query,
                                            const std::optional<std::string>& mood);
    // Every mood, most frequent first, equal counts in ascending order of the text.
    static std::vector<std::string> moods(const std::vector<LibraryTrack>& tracks);

    // The full file's place in the cache: `<cache>/<id>/<last component of file>`. Only for a well-formed track.
    std::filesystem::path cachePath(const LibraryTrack& track) const;

private:
    std::string filesURL(const std::string& relativePath) const;
    std::filesystem::path downloadBlocking(const LibraryTrack& track) const;

    std::string baseURL_;
    std::filesystem::path cacheDirectory_;
    std::shared_ptr<const Platform::HttpClient> session_;
    int64_t downloadByteLimit_;
    Platform::TransferLimits catalogLimits_ = Platform::TransferLimits::smallAnswer();
    // A song is a few megabytes: a quarter of an hour in all, never below the floor.
    Platform::TransferLimits songLimits_{std::chrono::seconds(60), std::chrono::minutes(15), 1'000};
};

} // namespace PallimorCloud
