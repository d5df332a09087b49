#include "app/Editor/Sound/MusicLibraryModel.h"

#include "Platform/files/VolumeSpace.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/ElidedName.h"
#include "Platform/media/composition/Asset.h"
#include "Platform/media/player/Player.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace App {

using PallimorCloud::LibraryTrack;
using PallimorCloud::MusicLibraryClient;

namespace {

std::string previewFailure(const std::string& title) {
    return "The preview of " + Platform::quotedElidedName(title) +
           " couldn't play. Check your internet connection and try again.";
}

// The sound of a previewed file as a player item.
std::shared_ptr<const Platform::PlayerItem> soundItem(const std::filesystem::path& path) {
    auto asset = Platform::Asset::open(path);
    Platform::Composition composition;
    for (const Platform::AssetTrack& source : asset->tracks(Platform::AssetTrack::Kind::audio)) {
        auto& track = composition.addMutableTrack(source.kind);
        track.insertTimeRange(source.timeRange, asset, source.trackID, Platform::MediaTime::zero());
    }
    return std::make_shared<Platform::PlayerItem>(std::move(composition));
}

// Holds a preview's temporary file for as long as the player that reads it: a child dies after its parent's
// destructor has stopped the player's workers.
class PreviewFileKeeper : public QObject {
public:
    PreviewFileKeeper(std::shared_ptr<Platform::PrivateTemporaryFile> file, QObject* player)
        : QObject(player), file_(std::move(file)) {}

private:
    std::shared_ptr<Platform::PrivateTemporaryFile> file_;
};

// Whether a download of the track is needed, and the free space where it would land.
struct DownloadRoom {
    bool cached = false;
    std::optional<int64_t> freeBytes;
};

} // namespace

void MusicLibraryModel::PlayerDeleter::operator()(Platform::Player* player) const {
    player->pause();
    // Not deleted at once: the player may be the one whose signal is being delivered right now.
    player->deleteLater();
}

MusicLibraryModel::MusicLibraryModel(std::shared_ptr<MusicLibraryEditor> editor, MusicLibraryClient client,
                                     QObject* parent)
    : QObject(parent), editor_(std::move(editor)), client_(std::move(client)) {}

MusicLibraryModel::~MusicLibraryModel() = default;

void MusicLibraryModel::setQuery(std::string query) {
    query_ = std::move(query);
    announce();
}

void MusicLibraryModel::setMood(std::optional<std::string> mood) {
    mood_ = std::move(mood);
    announce();
}

std::vector<LibraryTrack> MusicLibraryModel::visibleTracks() const {
    return MusicLibraryClient::search(tracks_, query_, mood_);
}

void MusicLibraryModel::loadIfNeeded() {
    if (load_.kind == Load::Kind::loading || load_.kind == Load::Kind::loaded) return;
    runDetached(runReload(this));
}

QCoro::Task<void> MusicLibraryModel::reload() { return runReload(this); }

QCoro::Task<void> MusicLibraryModel::runReload(QPointer<MusicLibraryModel> self) {
    self->load_ = {Load::Kind::loading, {}};
    self->announce();
    auto client = self->client_;
    std::optional<std::vector<LibraryTrack>> tracks;
    std::string message;
    try {
        auto fetching = client.catalog();
        tracks = co_await std::move(fetching);
    } catch (const std::exception& error) {
        message = error.what();
    }
    if (!self) co_return;
    if (tracks) {
        self->tracks_ = std::move(*tracks);
        self->load_ = {Load::Kind::loaded, {}};
    } else {
        self->tracks_.clear();
        self->load_ = Load::failed(message);
    }
    self->announce();
}

void MusicLibraryModel::togglePreview(const LibraryTrack& track) {
    if (previewingID_ == track.id) {
        stopPreview();
        return;
    }
    stopPreview();
    problem_.reset();
    if (editor_->exists() && editor_->isPlaying()) editor_->togglePlay();
    previewingID_ = track.id;
    previewProgress_ = 0;
    previewBuffering_ = true;
    announce();
    runDetached(runPreview(this, track, ++previewGeneration_));
}

bool MusicLibraryModel::isCurrentPreview(const std::string& id, std::uint64_t generation) const {
    return previewingID_ == id && previewGeneration_ == generation;
}

QCoro::Task<void> MusicLibraryModel::runPreview(QPointer<MusicLibraryModel> self, LibraryTrack track,
                                                std::uint64_t generation) {
    auto client = self->client_;
    std::shared_ptr<Platform::PrivateTemporaryFile> file;
    std::shared_ptr<const Platform::PlayerItem> item;
    try {
        auto fetching = client.fetchPreview(track);
        file = co_await std::move(fetching);
        auto open = [path = file->path()] { return soundItem(path); };
        auto opening = Platform::runInPool(std::move(open));
        item = co_await std::move(opening);
    } catch (const std::exception& error) {
        qCWarning(appEditorLog) << "a music preview could not start:" << error.what();
    }
    if (!self || !self->isCurrentPreview(track.id, generation)) co_return;
    if (!item || !item->hasAudio()) {
        self->failPreview(track);
        co_return;
    }
    self->startPlayer(track, std::move(file), std::move(item));
}

void MusicLibraryModel::startPlayer(const LibraryTrack& track, std::shared_ptr<Platform::PrivateTemporaryFile> file,
                                    std::shared_ptr<const Platform::PlayerItem> item) {
    player_.reset(new Platform::Player());
    Platform::Player* player = player_.get();
    // The file goes when the player does, not before: its workers read it until then.
    new PreviewFileKeeper(std::move(file), player);
    const std::string id = track.id;
    const std::uint64_t generation = previewGeneration_;
    const double catalogLength = track.duration;
    const double itemLength = item->playableDuration().seconds();
    timeObserver_ = player->addPeriodicTimeObserver(
        Platform::MediaTime(1, 10), this, [this, id, generation, catalogLength, itemLength](Platform::MediaTime time) {
            if (!isCurrentPreview(id, generation)) return;
            const double length = std::isfinite(itemLength) && itemLength > 0 ? itemLength : catalogLength;
            previewProgress_ = std::clamp(time.seconds() / std::max(length, 0.1), 0.0, 1.0);
            announce();
        });
    connect(player, &Platform::Player::statusChanged, this, [this, track, generation](Platform::Player::Status status) {
        if (!isCurrentPreview(track.id, generation)) return;
        if (status == Platform::Player::Status::failed) {
            failPreview(track);
        } else if (status == Platform::Player::Status::readyToPlay) {
            previewBuffering_ = false;
            announce();
        }
    });
    connect(player, &Platform::Player::didPlayToEndTime, this, [this, id, generation] {
        if (isCurrentPreview(id, generation)) stopPreview();
    });
    player->replaceCurrentItem(std::move(item));
    player->play();
}

void MusicLibraryModel::failPreview(const LibraryTrack& track) {
    stopPreview();
    problem_ = previewFailure(track.title);
    announce();
}

void MusicLibraryModel::stopPreview() {
    if (player_ && timeObserver_) player_->removeTimeObserver(*timeObserver_);
    timeObserver_.reset();
    player_.reset();
    ++previewGeneration_;
    previewingID_.reset();
    previewProgress_ = 0;
    previewBuffering_ = false;
    announce();
}

QCoro::Task<void> MusicLibraryModel::add(LibraryTrack track) { return runAdd(this, std::move(track)); }

QCoro::Task<void> MusicLibraryModel::runAdd(QPointer<MusicLibraryModel> self, LibraryTrack track) {
    if (self->addingID_ || !self->editor_->exists()) co_return;
    self->stopPreview();
    self->problem_.reset();
    self->addingID_ = track.id;
    self->announce();
    auto client = self->client_;

    auto measure = [client, track] {
        DownloadRoom room;
        room.cached = client.cachedFile(track).has_value();
        if (!room.cached) room.freeBytes = Platform::VolumeSpace::availableBytes(client.cacheDirectory());
        return room;
    };
    auto measuring = Platform::runInPool(std::move(measure));
    const DownloadRoom room = co_await std::move(measuring);
    if (!self) co_return;
    if (!room.cached && !hasRoomToDownload(room.freeBytes)) {
        self->problem_ = "There isn't enough free disk space to download " + Platform::quotedElidedName(track.title) +
                         ". Free some space and try again.";
        self->addingID_.reset();
        self->announce();
        co_return;
    }

    std::optional<std::filesystem::path> file;
    std::string failure;
    try {
        auto downloading = client.download(track);
        file = co_await std::move(downloading);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!self) co_return;
    auto editor = self->editor_;
    if (!file || !editor->exists()) {
        if (!file) self->problem_ = failure;
        self->addingID_.reset();
        self->announce();
        co_return;
    }

    auto adding = editor->addMusicNow(*file, track.title, true);
    const bool added = co_await std::move(adding);
    if (!self) co_return;
    if (added) {
        self->addedIDs_.insert(track.id);
        editor->setShowsMusicLibrary(false);
    } else {
        self->problem_ =
            editor->addClipError().value_or(Platform::quotedElidedName(track.title) + " couldn't be added.");
    }
    self->addingID_.reset();
    self->announce();
}

std::string MusicLibraryModel::clock(double seconds) {
    // Values no catalog gives (not a number, beyond any song) read as nothing rather than overflowing.
    if (!std::isfinite(seconds) || seconds > double(std::numeric_limits<int>::max())) seconds = 0;
    const long long whole = std::max(0LL, static_cast<long long>(std::llround(seconds)));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

bool MusicLibraryModel::hasRoomToDownload(std::optional<int64_t> freeBytes) {
    return !freeBytes || *freeBytes >= diskSpaceFloorBytes;
}

} // namespace App
