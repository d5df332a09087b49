#include "CaptureEngine/Movie/RecoveryService.h"

#include "Platform/files/FileReading.h"
#include "Platform/files/TakeCompanions.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/Json.h"
#include "Platform/media/decoding/MediaProbe.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace CaptureEngine {
namespace fs = std::filesystem;
using Recording = RecoveryService::RecoverableRecording;

namespace {

// A marker is a few dozen bytes; anything far larger was not written by a take.
constexpr std::size_t markerSizeLimit = 64 * 1024;
// The date type counts nanoseconds in 64 bits (about ±292 years around 1970); a marker beyond that is not ours.
constexpr double referenceSecondsLimit = 8.0e9;

const Platform::TakeCompanions& companions = Platform::takeCompanions;

fs::path beside(const fs::path& screenVideo, std::string_view suffix) {
    return Platform::TakeCompanions::beside(screenVideo, suffix);
}

// The listing is taken whole first so that a failure part-way gives nothing rather than half a folder.
std::optional<std::vector<fs::path>> listFolder(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return std::nullopt;
    std::vector<fs::path> entries;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) return std::nullopt;
        entries.push_back(it->path());
    }
    if (error) return std::nullopt;
    return entries;
}

bool fileExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// Non-blocking and regular files only, so a FIFO or a device left under a marker's name cannot stall a sweep.
std::optional<std::string> readMarkerFile(const fs::path& path) {
    try {
        return Platform::readRegularFile(path, Platform::LinkPolicy::refuse, markerSizeLimit);
    } catch (const Platform::FileError&) {
        return std::nullopt;
    }
}

std::optional<Platform::Date> markerDate(const fs::path& path) {
    auto bytes = readMarkerFile(path);
    if (!bytes) return std::nullopt;
    try {
        return RecoveryService::Marker::decode(*bytes).startedAt;
    } catch (const Platform::Error&) {
        return std::nullopt;
    }
}

uint64_t bigEndian(const unsigned char* bytes, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

// Whether the file opens as an MPEG-4 movie whose header is whole: an "ftyp" box first, then a "moov" box that
// ends inside the file. A take cut off before its header reached the disk (or a file that is no movie at all, a
// sparse file of zeros included) is judged here from a few box headers, never by a media library reading on.
bool headerIsComplete(int fd) {
    struct stat status;
    if (::fstat(fd, &status) != 0) return false;
    const uint64_t fileSize = uint64_t(status.st_size);
    uint64_t offset = 0;
    // The header is the first two boxes a take writes; a few more are allowed for other writers' free space.
    for (int box = 0; box < 8 && offset + 8 <= fileSize; ++box) {
        unsigned char header[16];
        const ssize_t got = ::pread(fd, header, sizeof header, off_t(offset));
        if (got < 8) return false;
        uint64_t size = bigEndian(header, 4);
        const std::string type(reinterpret_cast<const char*>(header + 4), 4);
        if (size == 1) {
            if (got < 16) return false;
            size = bigEndian(header + 8, 8);
        } else if (size == 0) {
            size = fileSize - offset; // to the end of the file
        }
        if (size < 8 || size > fileSize - offset) return false;
        if (box == 0 && type != "ftyp") return false;
        if (type == "moov") return true;
        offset += size;
    }
    return false;
}

// A take's files are files: a folder under one of its names is not the take's and is left whole.
void removeQuietly(const fs::path& path) {
    std::error_code error;
    auto status = fs::symlink_status(path, error);
    if (error || fs::is_directory(status)) return;
    fs::remove(path, error); // removes a symbolic link itself, never what it points to
}

void removeRegularFileQuietly(const fs::path& path) {
    std::error_code error;
    if (fs::is_regular_file(fs::symlink_status(path, error)) && !error) fs::remove(path, error);
}

// The folder's movies other than the take's own: each may be another take's screen movie, which names files of its
// own beside it.
std::vector<fs::path> otherMovies(const std::vector<fs::path>& entries, const fs::path& screenVideo) {
    std::vector<fs::path> movies;
    for (const fs::path& entry : entries) {
        const std::string extension = entry.extension().string();
        if ((extension == ".mp4" || extension == ".mov" || extension == ".m4v") && entry.stem() != screenVideo.stem())
            movies.push_back(entry);
    }
    return movies;
}

// A name two takes give their files alike (one take's base is the other's shortened one) is not known to be either's:
// it stays until the other take is gone.
bool namedByAnother(const std::string& name, const std::vector<fs::path>& others) {
    return std::any_of(others.begin(), others.end(),
                       [&](const fs::path& other) { return companions.addedSourceRest(other, name).has_value(); });
}

} // namespace

RecoveryService::Marker RecoveryService::Marker::now() {
    return Marker{std::chrono::system_clock::now(), int32_t(::getpid())};
}

std::string RecoveryService::Marker::encoded() const {
    Platform::ordered_json object;
    object["startedAt"] = Platform::secondsSinceReferenceDate(startedAt);
    object["pid"] = pid;
    return Platform::dumpCompact(object);
}

RecoveryService::Marker RecoveryService::Marker::decode(const std::string& bytes) {
    const auto reader = Platform::JsonReader::parse(bytes);
    double seconds = reader.number("startedAt");
    if (!std::isfinite(seconds) || std::abs(seconds) > referenceSecondsLimit)
        reader.at("startedAt").fail(Platform::JsonError::Kind::outOfRange, "");
    int64_t pid = reader.integer("pid");
    if (pid < std::numeric_limits<int32_t>::min() || pid > std::numeric_limits<int32_t>::max())
        reader.at("pid").fail(Platform::JsonError::Kind::outOfRange, "");
    return Marker{Platform::dateFromReferenceSeconds(seconds), int32_t(pid)};
}

RecoveryService::MovieReading RecoveryService::probeMovie(const fs::path& movie) {
    // Whatever sits under the movie's name is opened by us first: a FIFO would block the media library's open
    // for ever, and a link may point at a device that reads without end.
    Platform::UniqueFd fd;
    try {
        fd = Platform::openRegularFile(movie, Platform::LinkPolicy::refuse);
    } catch (const Platform::FileError&) {
        return MovieReading{};
    }
    if (!headerIsComplete(fd.get())) return MovieReading{};
    // The media library reads the very file that was checked, through its open descriptor.
    const fs::path opened = "/proc/self/fd/" + std::to_string(fd.get());
    auto info = Platform::probeMediaAsset(opened, Platform::MediaTiming::fromPackets);
    if (!info) return MovieReading{};
    return MovieReading{info->videoTrackCount(), info->duration};
}

RecoveryService::RecoveryService(fs::path directory, MovieProbe probe)
    : directory_(std::move(directory)), probe_(std::move(probe)) {}

QCoro::Task<std::vector<Recording>> RecoveryService::sweep() const {
    return Platform::runInPool([service = *this] { return service.sweepBlocking(); });
}

std::vector<Recording> RecoveryService::sweepBlocking() const {
    std::vector<Recording> found;
    auto entries = listFolder(directory_);
    if (!entries) return found;
    for (const fs::path& entry : *entries) {
        if (entry.extension().string() != companions.marker) continue;
        found.push_back(recordFor(entry));
    }
    // Newest first; an absent date counts as the most distant past, so undated takes come last.
    std::stable_sort(found.begin(), found.end(), [](const Recording& a, const Recording& b) {
        return a.startedAt && (!b.startedAt || *a.startedAt > *b.startedAt);
    });
    return found;
}

Recording RecoveryService::recordFor(const fs::path& markerEntry) const {
    Recording recording;
    recording.screenVideo = beside(markerEntry, ".mp4");
    fs::path facecam = beside(markerEntry, companions.facecam);
    fs::path telemetry = beside(markerEntry, companions.cursorTelemetry);
    if (fileExists(facecam)) recording.facecam = facecam;
    if (fileExists(telemetry)) recording.cursorTelemetry = telemetry;
    recording.startedAt = markerDate(markerEntry);
    recording.marker = markerEntry;
    recording.status = Recording::Unsalvageable{missingReason};
    if (fileExists(recording.screenVideo)) recording.status = assessFile(recording.screenVideo);
    return recording;
}

Recording::Status RecoveryService::assessFile(const fs::path& screenVideo) const {
    try {
        return assess(probe_(screenVideo));
    } catch (...) {
        return Recording::Unsalvageable{unreadableReason};
    }
}

Recording::Status RecoveryService::assess(const MovieReading& reading) {
    if (!reading.videoTrackCount) return Recording::Unsalvageable{unreadableReason};
    if (*reading.videoTrackCount <= 0) return Recording::Unsalvageable{noVideoReason};
    if (!reading.duration) return Recording::Unsalvageable{unreadableReason};
    double seconds = *reading.duration;
    if (seconds > 0 && std::isfinite(seconds)) return Recording::Playable{seconds};
    return Recording::Unsalvageable{emptyVideoReason};
}

void RecoveryService::keep(const Recording& recording) const {
    std::error_code error;
    fs::remove(recording.marker, error);
}

void RecoveryService::discard(const Recording& recording) const { discard(recording.screenVideo); }

void RecoveryService::discard(const fs::path& screenVideo) const { removeArtifacts(screenVideo); }

fs::path RecoveryService::markerPath(const fs::path& screenVideo) { return beside(screenVideo, companions.marker); }

RecoveryService::MarkerLock RecoveryService::writeMarker(const fs::path& screenVideo, const Marker& marker) {
    return MarkerLock(Platform::HeldMarker::write(markerPath(screenVideo), marker.encoded()));
}

bool RecoveryService::isMarkerHeld(const fs::path& marker) { return Platform::HeldMarker::isHeld(marker); }

void RecoveryService::removeMarker(const fs::path& screenVideo) {
    std::error_code error;
    fs::remove(markerPath(screenVideo), error);
}

void RecoveryService::removeArtifacts(const fs::path& screenVideo) {
    for (const fs::path& path :
         {screenVideo, beside(screenVideo, companions.facecam), beside(screenVideo, companions.cursorTelemetry),
          beside(screenVideo, companions.marker)})
        removeQuietly(path);

    fs::path folder = screenVideo.parent_path();
    auto entries = listFolder(folder.empty() ? fs::path(".") : folder);
    if (!entries) return;
    const std::vector<fs::path> others = otherMovies(*entries, screenVideo);
    for (const fs::path& entry : *entries) {
        const std::string name = entry.filename().string();
        if (companions.addedSourceRest(screenVideo, name) && !namedByAnother(name, others))
            removeRegularFileQuietly(entry);
    }
}

} // namespace CaptureEngine
