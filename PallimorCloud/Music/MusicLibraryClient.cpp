#include "PallimorCloud/Music/MusicLibraryClient.h"

#include "PallimorCloud/Music/MusicDownload.h"
#include "PallimorCloud/Service/CloudLog.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/files/FileReading.h"
#include "Platform/files/PrivateRuntimeFolder.h"
#include "Platform/foundation/Async.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <set>

namespace PallimorCloud {

namespace {

std::string lowered(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

std::string lastPathComponent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes `folder` (its parent must exist) private to this user, or refuses one that is a link or someone else's.
void preparePrivateFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw Platform::FileError("create the folder", folder, errno);
    }
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) throw Platform::FileError("look at", folder, errno);
    if (S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) != 0) {
        ::chmod(folder.c_str(), 0700);
    }
    Platform::PrivateRuntimeFolder::requirePrivate(folder);
}

// Removes a staging file on every way out, and the track's folder when that leaves it empty.
struct StagingCleanup {
    StagingCleanup() = default;
    StagingCleanup(const StagingCleanup&) = delete;
    StagingCleanup& operator=(const StagingCleanup&) = delete;

    std::filesystem::path staging;
    std::filesystem::path folder;
    bool committed = false;

    ~StagingCleanup() {
        std::error_code ignored;
        if (!committed && !staging.empty()) std::filesystem::remove(staging, ignored);
        if (!folder.empty()) ::rmdir(folder.c_str()); // fails, as it should, while the folder holds a file
    }
};

} // namespace

MusicLibraryClient::MusicLibraryClient(std::string baseURL, std::filesystem::path cacheDirectory,
                                       std::shared_ptr<const Platform::HttpClient> session, int64_t downloadByteLimit)
    : baseURL_(trimmingTrailingSlashes(std::move(baseURL))), cacheDirectory_(std::move(cacheDirectory)),
      session_(std::move(session)), downloadByteLimit_(downloadByteLimit) {}

QCoro::Task<std::vector<LibraryTrack>> MusicLibraryClient::catalog() const {
    Platform::HttpRequest request;
    request.url = baseURL_ + "/api/music/catalog";
    catalogLimits_.applyTo(request);
    auto session = session_;
    Platform::HttpResponse response;
    try {
        auto sending = session->send(std::move(request));
        response = co_await std::move(sending);
    } catch (const Platform::HttpError& error) {
        throw MusicLibraryError::unreachable(error.what());
    }
    if (response.status == 503) throw MusicLibraryError::unavailable();
    if (response.status == 404) throw MusicLibraryError::empty();
    if (response.status != 200) throw MusicLibraryError::badResponse(response.status);
    auto tracks = decodeTracks(response.body);
    if (tracks.empty()) throw MusicLibraryError::empty();
    co_return tracks;
}

std::vector<LibraryTrack> MusicLibraryClient::decodeTracks(const std::string& body) {
    std::optional<Platform::JsonReader::Elements> entries;
    try {
        entries = Platform::JsonReader::parse(body).at("tracks").elements();
    } catch (const Platform::JsonError&) {
        return {};
    }
    std::vector<LibraryTrack> tracks;
    std::set<std::string> retained;
    for (const Platform::JsonReader& entry : *entries) {
        std::optional<LibraryTrack> track;
        try {
            track = LibraryTrack::read(entry);
        } catch (const Platform::JsonError&) {
            continue;
        }
        if (!track->isWellFormed() || !retained.insert(track->id).second) continue;
        tracks.push_back(std::move(*track));
    }
    return tracks;
}

std::string MusicLibraryClient::filesURL(const std::string& relativePath) const {
    std::string url = baseURL_ + "/api/music/files";
    const QStringList pieces = QString::fromStdString(relativePath).split('/', Qt::SkipEmptyParts);
    for (const QString& piece : pieces) url += "/" + QUrl::toPercentEncoding(piece).toStdString();
    return url;
}

std::string MusicLibraryClient::streamURL(const LibraryTrack& track) const {
    return filesURL(track.preview.value_or(track.file));
}

std::string MusicLibraryClient::fileURL(const LibraryTrack& track) const { return filesURL(track.file); }

std::filesystem::path MusicLibraryClient::cachePath(const LibraryTrack& track) const {
    return cacheDirectory_ / track.id / lastPathComponent(track.file);
}

std::optional<std::filesystem::path> MusicLibraryClient::cachedFile(const LibraryTrack& track) const {
    // The id and the file name become path components only once the track has passed its pattern checks.
    if (!track.isWellFormed()) return std::nullopt;
    auto path = cachePath(track);
    if (!Platform::isRegularFile(path, Platform::LinkPolicy::refuse)) return std::nullopt;
    return path;
}

QCoro::Task<std::filesystem::path> MusicLibraryClient::download(LibraryTrack track) const {
    auto job = [client = *this, track = std::move(track)] { return client.downloadBlocking(track); };
    auto running = Platform::runInPool(std::move(job));
    co_return co_await std::move(running);
}

std::filesystem::path MusicLibraryClient::downloadBlocking(const LibraryTrack& track) const {
    if (!track.isWellFormed()) throw MusicLibraryError::downloadFailed(track.title, "the library entry is malformed.");
    if (auto cached = cachedFile(track)) return *cached;

    const std::filesystem::path destination = cachePath(track);
    const std::filesystem::path folder = destination.parent_path();
    Platform::UniqueFd file;
    StagingCleanup cleanup;
    try {
        std::filesystem::create_directories(cacheDirectory_.parent_path());
        preparePrivateFolder(cacheDirectory_);
        preparePrivateFolder(folder);
        const std::string token = QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
        cleanup.staging = folder / ("." + destination.filename().string() + "." + token + ".download");
        cleanup.folder = folder;
        file = Platform::createExclusive(cleanup.staging);
    } catch (const std::exception& error) {
        throw MusicLibraryError::downloadFailed(track.title, error.what());
    }
    MusicDownload::receive(*session_, fileURL(track), file.get(), cleanup.staging, downloadByteLimit_, track.title,
                           songLimits_);
    file = Platform::UniqueFd();
    if (::rename(cleanup.staging.c_str(), destination.c_str()) != 0) {
        throw MusicLibraryError::downloadFailed(track.title,
                                                Platform::FileError("move into place", destination, errno).what());
    }
    cleanup.committed = true;
    try {
        Platform::syncFolder(folder);
    } catch (const Platform::FileError& error) {
        qCWarning(cloudLog) << "the music cache folder was not synced:" << error.what();
    }
    return destination;
}

QCoro::Task<std::shared_ptr<Platform::PrivateTemporaryFile>>
MusicLibraryClient::fetchPreview(LibraryTrack track) const {
    auto job = [client = *this, track = std::move(track)] {
        const std::string path = track.preview.value_or(track.file);
        if (!isSafeLibraryPath(path)) {
            throw MusicLibraryError::downloadFailed(track.title, "the library entry is malformed.");
        }
        const std::string extension = libraryPathExtension(path);
        std::shared_ptr<Platform::PrivateTemporaryFile> file;
        try {
            file = std::make_shared<Platform::PrivateTemporaryFile>("pallimor-preview-",
                                                                    extension.empty() ? "" : "." + extension);
        } catch (const Platform::FileError& error) {
            throw MusicLibraryError::downloadFailed(track.title, error.what());
        }
        MusicDownload::receive(*client.session_, client.streamURL(track), file->fd(), file->path(),
                               client.downloadByteLimit_, track.title, client.songLimits_);
        file->close();
        return file;
    };
    auto running = Platform::runInPool(std::move(job));
    co_return co_await std::move(running);
}

std::vector<LibraryTrack> MusicLibraryClient::search(const std::vector<LibraryTrack>& tracks, const std::string& query,
                                                     const std::optional<std::string>& mood) {
    static const QRegularExpression whiteSpace("\\s+");
    std::vector<std::string> terms;
    for (const QString& term : QString::fromStdString(query).toLower().split(whiteSpace, Qt::SkipEmptyParts)) {
        terms.push_back(term.toStdString());
    }
    const std::optional<std::string> wantedMood = mood ? std::optional(lowered(*mood)) : std::nullopt;
    std::vector<LibraryTrack> found;
    for (const LibraryTrack& track : tracks) {
        if (wantedMood && std::find(track.moods.begin(), track.moods.end(), *wantedMood) == track.moods.end()) continue;
        std::string text = track.title + " " + track.artist;
        for (const std::string& each : track.moods) text += " " + each;
        for (const std::string& genre : track.genres) text += " " + genre;
        text = lowered(text);
        const bool matches = std::all_of(terms.begin(), terms.end(),
                                         [&](const std::string& term) { return text.find(term) != std::string::npos; });
        if (matches) found.push_back(track);
    }
    return found;
}

std::vector<std::string> MusicLibraryClient::moods(const std::vector<LibraryTrack>& tracks) {
    std::map<std::string, int> counts;
    for (const LibraryTrack& track : tracks) {
        for (const std::string& mood : track.moods) ++counts[mood];
    }
    std::vector<std::pair<std::string, int>> ordered(counts.begin(), counts.end());
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> moods;
    for (auto& [mood, count] : ordered) moods.push_back(mood);
    return moods;
}

} // namespace PallimorCloud
