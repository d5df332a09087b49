#pragma once

// Takes interrupted by a crash, a forced quit or a power loss.
//
// While a take records, a small marker file `<base>.recording` sits beside its screen video `<base>.mp4`. The
// recording process writes it at set-up and removes it when the take is finished; a marker that is still there
// later belongs to a take that never finished. `RecoveryService` finds those markers in one folder, judges
// whether each take's partial screen video can be played, and settles a take: keeping it deletes only the
// marker, discarding it deletes every file of the take.
//
// The recording process also holds an exclusive advisory lock (flock) on its marker for as long as the take
// records. The kernel drops the lock when the process dies, however it dies, so `isMarkerHeld` tells a take that
// is still recording somewhere from an interrupted one. `sweep()` reports every marker all the same; callers
// that settle takes at launch ask the lock first.
//
// Nothing here reports failure except `writeMarker`: a folder that cannot be listed sweeps empty, a marker
// that cannot be read gives a record without a date, a deletion that fails is skipped.

#include "Platform/files/FileWriting.h"
#include "Platform/files/HeldMarker.h"
#include "Platform/foundation/Iso8601.h"

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace CaptureEngine {

class RecoveryService {
public:
    // The marker's content: compact JSON, "startedAt" (seconds since 2001-01-01 UTC, with fraction) then "pid".
    struct Marker {
        Platform::Date startedAt;
        int32_t pid = 0;

        // The current time and this process's identifier.
        static Marker now();
        std::string encoded() const;
        // Both members required, in any order, unknown members ignored; "pid" must be a 32-bit integer.
        // Throws Platform::JsonError.
        static Marker decode(const std::string& bytes);

        bool operator==(const Marker&) const = default;
    };

    // Proof that this process holds the lock on a take's marker. Moving it moves the lock; destroying it
    // releases the lock but leaves the file (`removeMarker` deletes it).
    class MarkerLock {
    public:
        MarkerLock() = default;
        explicit MarkerLock(Platform::HeldMarker held) : path_(held.path()), held_(std::move(held)) {}

        bool isHeld() const { return held_.has_value(); }
        const std::filesystem::path& path() const { return path_; }
        void release() { held_.reset(); }

    private:
        std::filesystem::path path_;
        std::optional<Platform::HeldMarker> held_;
    };

    // One interrupted take found by a sweep.
    struct RecoverableRecording {
        struct Playable {
            double duration; // seconds
            bool operator==(const Playable&) const = default;
        };
        struct Unsalvageable {
            std::string reason;
            bool operator==(const Unsalvageable&) const = default;
        };
        using Status = std::variant<Playable, Unsalvageable>;

        std::filesystem::path screenVideo;                    // <base>.mp4, whether or not it exists
        std::optional<std::filesystem::path> facecam;         // <base>.facecam.mov when it exists
        std::optional<std::filesystem::path> cursorTelemetry; // <base>.cursor.json when it exists
        std::optional<Platform::Date> startedAt;              // absent when the marker could not be read
        Status status = Playable{0.0};
        std::filesystem::path marker;

        bool isPlayable() const { return std::holds_alternative<Playable>(status); }
        bool operator==(const RecoverableRecording&) const = default;
    };

    // The reasons an interrupted take cannot be played.
    static constexpr const char* missingReason = "recording file is missing";
    static constexpr const char* unreadableReason =
        "unreadable partial \u2014 the recording died before the first fragment flush (~2s), so nothing playable "
        "reached disk";
    static constexpr const char* noVideoReason = "no video track in the partial";
    static constexpr const char* emptyVideoReason = "video track is empty";

    // What the assessment reads of a partial movie. `videoTrackCount` is absent when the movie cannot be opened
    // or its tracks read; `duration` (seconds) is absent when it cannot be read.
    struct MovieReading {
        std::optional<int> videoTrackCount;
        std::optional<double> duration;
    };
    // Reads a movie file; called from the sweep's thread, one movie at a time. It may throw: the movie then
    // counts as unreadable.
    using MovieProbe = std::function<MovieReading(const std::filesystem::path&)>;
    // The probe over the media library: the duration is measured from the packets that reached the disk. Only a
    // regular file that is not a link is opened, without blocking, and only when its header is whole; anything
    // else reads as unreadable.
    static MovieReading probeMovie(const std::filesystem::path& movie);

    explicit RecoveryService(std::filesystem::path directory, MovieProbe probe = &RecoveryService::probeMovie);

    const std::filesystem::path& directory() const { return directory_; }

    // Every marker of the folder, newest take first, undated takes last (ties keep the listing order). Runs on
    // the thread pool and never fails; blocks nothing on the calling thread.
    QCoro::Task<std::vector<RecoverableRecording>> sweep() const;
    // The same sweep on the calling thread (it opens and reads movies: never on the main thread).
    std::vector<RecoverableRecording> sweepBlocking() const;

    // Deletes the record's marker, nothing else.
    void keep(const RecoverableRecording& recording) const;
    // Deletes every file of the take.
    void discard(const RecoverableRecording& recording) const;
    void discard(const std::filesystem::path& screenVideo) const;

    static std::filesystem::path markerPath(const std::filesystem::path& screenVideo);
    // Writes the marker of a take that is being set up and locks it for as long as the returned lock lives.
    // An existing marker is replaced, but never through a symbolic link, and never one that another live take
    // still holds. Throws Platform::FileError.
    static MarkerLock writeMarker(const std::filesystem::path& screenVideo, const Marker& marker);
    // Whether a live process holds the lock of the marker file (this process included).
    static bool isMarkerHeld(const std::filesystem::path& marker);
    // Deletes `<base>.recording` only.
    static void removeMarker(const std::filesystem::path& screenVideo);
    // Deletes the screen video as passed, `<base>.facecam.mov`, `<base>.cursor.json`, `<base>.recording` (a
    // symbolic link among them itself, never what it points to), then every regular file of the folder named exactly
    // as the take names its added sources' files, copies in progress included (`<stem>.source-<rest>`, or the
    // shortened stem's where the whole would not fit: Platform/files/TakeCompanions.h). A file that another movie of
    // the folder names as its take's too is left, as is a folder or a link under such a name: nothing is removed
    // recursively.
    static void removeArtifacts(const std::filesystem::path& screenVideo);

    static RecoverableRecording::Status assess(const MovieReading& reading);

private:
    RecoverableRecording recordFor(const std::filesystem::path& markerEntry) const;
    RecoverableRecording::Status assessFile(const std::filesystem::path& screenVideo) const;

    std::filesystem::path directory_;
    MovieProbe probe_;
};

} // namespace CaptureEngine
