#include "Editor/EditorCoordinator.h"

#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Timeline/TimelineExportEditPlan.h"
#include "Platform/Async.h"
#include "Platform/TextFormat.h"
#include "Platform/media/Asset.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace Editor {

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

bool fileExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Blocks on reading the file's header.
bool holdsVideo(const std::filesystem::path& file) {
    if (!fileExists(file)) return false;
    try {
        return Platform::Asset::open(file)->firstTrack(Platform::AssetTrack::Kind::video) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

// What a load learns from the files, gathered off the main thread.
struct LoadedFiles {
    double duration = 0;
    double frameRate = 30;
    std::optional<std::filesystem::path> facecam;
    std::optional<std::filesystem::path> cursorTelemetry;
};

double usableFrameRate(double nominal) {
    // The rate is read at single precision; anything but a normal positive number (0, NaN, a subnormal) means
    // the file does not tell.
    double rate = static_cast<float>(nominal);
    return std::isnormal(rate) && rate > 0 ? rate : 30;
}

// Blocks on reading media headers.
LoadedFiles readLoadedFiles(const std::filesystem::path& screenVideo) {
    auto asset = Platform::Asset::open(screenVideo);
    const auto* video = asset->firstTrack(Platform::AssetTrack::Kind::video);
    if (video == nullptr) throw EditorCoordinator::EditorError::noVideoTrack(screenVideo);
    LoadedFiles files;
    double seconds = asset->duration().seconds();
    // A header without a usable length counts as an empty recording, which no edit can act on.
    files.duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    files.frameRate = usableFrameRate(video->nominalFrameRate);
    auto facecam = ProjectSourceFiles::recordingFacecamMovie(screenVideo);
    if (holdsVideo(facecam)) files.facecam = facecam;
    auto cursor = ProjectSourceFiles::recordingCursorTelemetry(screenVideo);
    if (fileExists(cursor)) files.cursorTelemetry = cursor;
    return files;
}

} // namespace

EditorCoordinator::EditorError EditorCoordinator::EditorError::noVideoTrack(const std::filesystem::path& file) {
    return {Kind::noVideoTrack, "no video track in " + file.string()};
}

EditorCoordinator::EditorError EditorCoordinator::EditorError::unknownZoomPreset(std::string name,
                                                                                 std::vector<std::string> available) {
    return {Kind::unknownZoomPreset, "unknown zoom preset '" + name + "'; available: " + joined(available)};
}

EditorCoordinator::EditorError EditorCoordinator::EditorError::unknownBackground(std::string name,
                                                                                 std::vector<std::string> available) {
    return {Kind::unknownBackground, "unknown background '" + name + "'; available: " + joined(available)};
}

EditorCoordinator::EditorError EditorCoordinator::EditorError::splitRangeInvalid(double from, double to,
                                                                                 double duration) {
    using Platform::doubleDescription;
    return {Kind::splitRangeInvalid, "split range " + doubleDescription(from) + "\u2013" + doubleDescription(to) +
                                         "s is invalid for a " + doubleDescription(duration) + "s recording"};
}

EditorCoordinator::EditorError EditorCoordinator::EditorError::nothingLoaded() {
    return {Kind::nothingLoaded, "no recording loaded"};
}

EditorCoordinator::EditorCoordinator(QObject* parent)
    : CaptionCoordinating(parent), driver_(std::make_unique<TimelineEditDriver>()) {}

EditorCoordinator::~EditorCoordinator() = default;

QCoro::Task<EditorCoordinator::Recording> EditorCoordinator::load(std::filesystem::path screenVideo,
                                                                  std::optional<int> facecamOffsetMs) {
    QPointer<EditorCoordinator> self(this);
    auto job = [screenVideo] { return readLoadedFiles(screenVideo); };
    LoadedFiles files = co_await Platform::runInPool(std::move(job));
    Recording loaded{screenVideo,           files.facecam,  facecamOffsetMs,
                     files.cursorTelemetry, files.duration, files.frameRate};
    if (!self) co_return loaded;
    recording_ = loaded;
    facecamSettings_ = loaded.facecam ? std::optional<FacecamSettings>(FacecamSettings{}) : std::nullopt;
    driver_->send(TimelineEditEvent::Reset{}, true);
    // Loading starts a new history: an undo step here would bring back the edits of the recording loaded before.
    driver_->resetHistory();
    co_return loaded;
}

QCoro::Task<std::optional<std::filesystem::path>> EditorCoordinator::fileWithVideo(std::filesystem::path file) {
    auto job = [file] { return holdsVideo(file); };
    bool hasVideo = co_await Platform::runInPool(std::move(job));
    co_return hasVideo ? std::optional(file) : std::nullopt;
}

double EditorCoordinator::recordingDuration() const { return recording_ ? recording_->duration : 0; }

std::vector<TimelineClip> EditorCoordinator::effectiveClips() const {
    return driver_->state().snapshot.clips(recordingDuration());
}

double EditorCoordinator::outputDuration() const {
    double planned = TimelineExportEditPlan::build(recordingDuration(), driver_->state().snapshot).outputDuration;
    return planned > 0 ? planned : recordingDuration();
}

double EditorCoordinator::sourceLimit(const std::optional<std::string>& sourceID) const {
    if (!sourceID) return recordingDuration();
    double limit = 0;
    for (const auto& clip : effectiveClips()) {
        if (clip.source == sourceID) limit = std::max(limit, clip.end);
    }
    return limit;
}

void EditorCoordinator::deleteOutputSpan(double lower, double upper) {
    if (!(recordingDuration() > 0)) return;
    announceAndSend(TimelineEditEvent::DeleteOutputRange{lower, upper, recordingDuration()});
}

void EditorCoordinator::announceAndSend(const TimelineEditEvent& event) {
    emit objectWillChange();
    driver_->send(event, true);
}

} // namespace Editor
