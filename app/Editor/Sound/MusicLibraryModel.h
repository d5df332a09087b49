#pragma once

// The model behind the music library panel: the catalog, the panel's search text and mood, one preview at a time,
// and adding a song to the music row.
//
// Loading fetches the catalog through the client; a failure ends in `load` with the error's sentence and is
// retried the next time the panel shows. A preview fetches the track's preview file (the service's shorter
// version, or the whole song) into a private temporary file, since the player plays files, and plays it through
// a player of its own; `previewBuffering` stays true until the player has the file. Every preview start takes a
// new generation number, and a fetch or a player callback of an older preview changes nothing. An add stops any
// preview, checks the free space when a download is needed, downloads into the cache and hands the file to the
// editor; `addingID` lets only one add run at a time.
//
// Main thread only. The network and the disk are reached only through the client's pool jobs; the model's
// coroutines hold it by QPointer and check it after every wait, so closing the window mid-add is safe.

// Qt's headers come first: moc stumbles over the standard library's <compare> unless Qt's set it up before.
#include <QObject>
#include <QPointer>

#include "PallimorCloud/Music/MusicLibraryClient.h"
#include "app/Editor/Sound/MusicLibraryEditor.h"

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Platform {
class Player;
class PrivateTemporaryFile;
struct PlayerItem;
} // namespace Platform

namespace App {

class MusicLibraryModel : public QObject {
    Q_OBJECT

public:
    struct Load {
        enum class Kind { idle, loading, loaded, failed };
        Kind kind = Kind::idle;
        std::string message; // failed

        static Load failed(std::string message) { return {Kind::failed, std::move(message)}; }
        bool operator==(const Load&) const = default;
    };

    // Less free space than this refuses a download before it starts.
    static constexpr int64_t diskSpaceFloorBytes = 2'000'000'000;

    MusicLibraryModel(std::shared_ptr<MusicLibraryEditor> editor, PallimorCloud::MusicLibraryClient client,
                      QObject* parent = nullptr);
    ~MusicLibraryModel() override;

    const Load& load() const { return load_; }
    const std::vector<PallimorCloud::LibraryTrack>& tracks() const { return tracks_; }
    const std::string& query() const { return query_; }
    void setQuery(std::string query);
    const std::optional<std::string>& mood() const { return mood_; }
    void setMood(std::optional<std::string> mood);
    const std::optional<std::string>& previewingID() const { return previewingID_; }
    double previewProgress() const { return previewProgress_; }
    bool previewBuffering() const { return previewBuffering_; }
    const std::optional<std::string>& addingID() const { return addingID_; }
    const std::set<std::string>& addedIDs() const { return addedIDs_; }
    const std::optional<std::string>& problem() const { return problem_; }
    const PallimorCloud::MusicLibraryClient& client() const { return client_; }
    MusicLibraryEditor& editor() const { return *editor_; }

    // The catalog filtered by the query's terms and the mood, computed at every read.
    std::vector<PallimorCloud::LibraryTrack> visibleTracks() const;

    // Starts a reload unless one runs or the catalog is loaded.
    void loadIfNeeded();
    QCoro::Task<void> reload();
    void togglePreview(const PallimorCloud::LibraryTrack& track);
    void stopPreview();
    QCoro::Task<void> add(PallimorCloud::LibraryTrack track);

    // Whole seconds, halves away from zero, at least 0, as "%d:%02d" with uncapped minutes ("62:05").
    static std::string clock(double seconds);
    // Whether free space (none: unknown) lets a download start.
    static bool hasRoomToDownload(std::optional<int64_t> freeBytes);

    // The preview's player, while one plays; for tests.
    Platform::Player* previewPlayer() const { return player_.get(); }

signals:
    void changed();

private:
    struct PlayerDeleter {
        void operator()(Platform::Player* player) const;
    };

    static QCoro::Task<void> runReload(QPointer<MusicLibraryModel> self);
    static QCoro::Task<void> runPreview(QPointer<MusicLibraryModel> self, PallimorCloud::LibraryTrack track,
                                        std::uint64_t generation);
    static QCoro::Task<void> runAdd(QPointer<MusicLibraryModel> self, PallimorCloud::LibraryTrack track);
    void startPlayer(const PallimorCloud::LibraryTrack& track, std::shared_ptr<Platform::PrivateTemporaryFile> file,
                     std::shared_ptr<const Platform::PlayerItem> item);
    void failPreview(const PallimorCloud::LibraryTrack& track);
    bool isCurrentPreview(const std::string& id, std::uint64_t generation) const;
    void announce() { emit changed(); }

    Load load_;
    std::vector<PallimorCloud::LibraryTrack> tracks_;
    std::string query_;
    std::optional<std::string> mood_;
    std::optional<std::string> previewingID_;
    double previewProgress_ = 0;
    bool previewBuffering_ = false;
    std::optional<std::string> addingID_;
    std::set<std::string> addedIDs_;
    std::optional<std::string> problem_;

    std::shared_ptr<MusicLibraryEditor> editor_;
    const PallimorCloud::MusicLibraryClient client_;
    std::unique_ptr<Platform::Player, PlayerDeleter> player_;
    std::optional<int> timeObserver_;
    std::uint64_t previewGeneration_ = 0;
};

} // namespace App
