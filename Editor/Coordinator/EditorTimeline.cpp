#include "Editor/Coordinator/EditorTimeline.h"

#include "Editor/Coordinator/EditorError.h"
#include "Editor/Media/AddedSourceImporter.h"
#include "Editor/Media/AudioSourceImporter.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Timeline/TimelineClipList.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Editor/TimelineEdits/TimelineEditDriver.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"
#include "Editor/TimelinePlan/TimelineHeldLengths.h"
#include "Platform/foundation/Async.h"
#include "Platform/media/composition/Asset.h"
#include "Platform/media/pictures/PictureTooLarge.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace Editor {

namespace {

bool pathExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Blocks on reading the file's header. A camera movie whose picture is too large to take is refused, as the
// recording's own would be, rather than left out without a word.
bool holdsVideo(const std::filesystem::path& file) {
    if (!pathExists(file)) return false;
    try {
        return Platform::Asset::open(file)->firstTrack(Platform::AssetTrack::Kind::video) != nullptr;
    } catch (const Platform::PictureTooLarge&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// Whether two snapshots give the same plan: the plan reads their clips (or the legacy fields that make them) and the
// edges of their zooms, annotations and camera clips, nothing else. An edit of the voice or music row, a mute or the
// captions then keep the plan, so such an edit costs what it changed even when the plan is slow to build. Lists are
// compared by identity first, so lists an edit kept are found equal at once.
bool samePlanInputs(const TimelineEditSnapshot& a, const TimelineEditSnapshot& b) {
    return a.clipList == b.clipList && a.zoomRegions == b.zoomRegions && a.annotationRegions == b.annotationRegions &&
           a.cameraClips == b.cameraClips && a.trimRegions == b.trimRegions && a.clipSplitTimes == b.clipSplitTimes &&
           a.clipSpeeds == b.clipSpeeds;
}

double usableFrameRate(double nominal) {
    // The rate is read at single precision; anything but a normal positive number (0, NaN, a subnormal) means
    // the file does not tell.
    double rate = static_cast<float>(nominal);
    return std::isnormal(rate) && rate > 0 ? rate : 30;
}

// Blocks on reading media headers.
EditorTimeline::Recording readRecording(const std::filesystem::path& screenVideo, std::optional<int> facecamOffsetMs) {
    auto asset = Platform::Asset::open(screenVideo);
    const auto* video = asset->firstTrack(Platform::AssetTrack::Kind::video);
    if (video == nullptr) throw EditorError::noVideoTrack(screenVideo);
    EditorTimeline::Recording recording;
    recording.screenVideo = screenVideo;
    recording.facecamOffsetMs = facecamOffsetMs;
    double seconds = asset->duration().seconds();
    // A header without a usable length counts as an empty recording, which no edit can act on.
    recording.duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    recording.frameRate = usableFrameRate(video->nominalFrameRate);
    Platform::Size upright = video->displaySize();
    recording.pictureSize = {std::abs(upright.width), std::abs(upright.height)};
    auto facecam = ProjectSourceFiles::recordingFacecamMovie(screenVideo);
    if (holdsVideo(facecam)) recording.facecam = facecam;
    auto cursor = ProjectSourceFiles::recordingCursorTelemetry(screenVideo);
    if (pathExists(cursor)) recording.cursorTelemetry = cursor;
    return recording;
}

// The length of a media file beside the recording, as the edit plan and the importers measure it; none for a name
// that cannot be formed, or a file that is missing or unreadable. Blocks on reading the file's header.
std::optional<double> videoLength(const std::optional<std::filesystem::path>& file, const std::string& name) {
    if (!file || !pathExists(*file)) return std::nullopt;
    try {
        return AddedSourceImporter::playableDuration(*file, name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<double> audioLength(const std::optional<std::filesystem::path>& file, const std::string& name) {
    if (!file || !pathExists(*file)) return std::nullopt;
    try {
        return AudioSourceImporter::audioDuration(*file, name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Blocks on reading media headers.
TimelineHeldLengths::SourceLengths readSourceLengths(const std::filesystem::path& screenVideo,
                                                     const TimelineEditSnapshot& edits) {
    TimelineHeldLengths::SourceLengths lengths;
    for (const TimelineSource& source : edits.sources)
        if (auto length = videoLength(ProjectSourceFiles::videoFile(screenVideo, source), source.displayName))
            lengths.videos[source.id] = *length;
    for (const TimelineAudioSource& source : edits.audioSources)
        if (auto length = audioLength(ProjectSourceFiles::audioFile(screenVideo, source), source.displayName))
            lengths.audios[source.id] = *length;
    return lengths;
}

// The output time at which a recording time plays: the first piece of the recording that holds it, both ends
// included; none when that time was cut away.
std::optional<double> recordingOutputTime(const TimelineExportEditPlan& plan, double time) {
    for (const auto& segment : plan.segments) {
        if (segment.source || time < segment.sourceStart || time > segment.sourceEnd) continue;
        return segment.outputStart + (time - segment.sourceStart) / std::max(segment.speed, 0.05);
    }
    return std::nullopt;
}

} // namespace

EditorTimeline::EditorTimeline(Announce announce)
    : announce_(std::move(announce)), driver_(std::make_unique<TimelineEditDriver>()) {}

EditorTimeline::~EditorTimeline() = default;

QCoro::Task<EditorTimeline::Recording> EditorTimeline::open(std::filesystem::path screenVideo,
                                                            std::optional<int> facecamOffsetMs) {
    auto job = [screenVideo, facecamOffsetMs] { return readRecording(screenVideo, facecamOffsetMs); };
    Recording recording = co_await Platform::runInPool(std::move(job));
    co_return recording;
}

QCoro::Task<EditorTimeline::SourceLengths> EditorTimeline::measureSources(std::filesystem::path screenVideo,
                                                                          TimelineEditSnapshot edits) {
    auto job = [screenVideo, edits] { return readSourceLengths(screenVideo, edits); };
    auto reading = Platform::runInPool(std::move(job));
    SourceLengths lengths = co_await std::move(reading);
    co_return lengths;
}

QCoro::Task<std::optional<std::filesystem::path>> EditorTimeline::fileWithVideo(std::filesystem::path file) {
    auto job = [file] { return holdsVideo(file); };
    bool hasVideo = co_await Platform::runInPool(std::move(job));
    co_return hasVideo ? std::optional(file) : std::nullopt;
}

void EditorTimeline::reset(Recording recording) {
    recording_ = std::move(recording);
    cursorTelemetry_.reset();
    driver_->send(TimelineEditEvent::Reset{}, true);
    // Loading starts a new history: an undo step here would bring back the edits of the recording loaded before.
    driver_->resetHistory();
}

void EditorTimeline::applySaved(TimelineEditSnapshot edits, bool hideCameras, const SourceLengths& lengths) {
    std::set<std::string> recordingSources;
    for (const auto& source : edits.sources) {
        if (source.kind == TimelineSource::Kind::recording) recordingSources.insert(source.id);
    }
    auto hasCamera = [&](const std::optional<std::string>& sourceID) {
        if (!recording_) return false;
        if (!sourceID) return recording_->facecam.has_value();
        if (!recordingSources.contains(*sourceID)) return false;
        // Ids come from the document: a name that is not the source's own gives no camera.
        auto movie = ProjectSourceFiles::facecamMovie(recording_->screenVideo, *sourceID);
        return movie && pathExists(*movie);
    };
    TimelineHeldLengths::hold(edits, recordingDuration(), lengths);
    edits.migrateLegacySettings(recordingDuration(), hideCameras, hasCamera);
    driver_->applySnapshot(edits);
}

const TimelineEditSnapshot& EditorTimeline::snapshot() const { return driver_->state().snapshot; }

double EditorTimeline::recordingDuration() const { return recording_ ? recording_->duration : 0; }

void EditorTimeline::keepCursorTelemetry(const std::filesystem::path& file,
                                         std::shared_ptr<const Platform::CursorTelemetryPayload> payload) {
    if (recording_ && recording_->cursorTelemetry == file) cursorTelemetry_ = std::move(payload);
}

struct EditorTimeline::PlannedSnapshot {
    double duration = 0;
    TimelineEditSnapshot snapshot;
    TimelineExportEditPlan plan;
};

TimelineExportEditPlan EditorTimeline::plan() const { return currentPlan(); }

const TimelineExportEditPlan& EditorTimeline::currentPlan() const {
    if (!planned_ || planned_->duration != recordingDuration() || !samePlanInputs(planned_->snapshot, snapshot()))
        planned_ = std::make_shared<const PlannedSnapshot>(PlannedSnapshot{
            recordingDuration(), snapshot(), TimelineExportEditPlan::build(recordingDuration(), snapshot())});
    return planned_->plan;
}

std::shared_ptr<const TimelineExportEditPlan> EditorTimeline::sharedPlan() const {
    const TimelineExportEditPlan& plan = currentPlan();
    return {planned_, &plan};
}

std::vector<TimelineClip> EditorTimeline::effectiveClips() const { return snapshot().clips(recordingDuration()); }

double EditorTimeline::outputDuration() const {
    double planned = currentPlan().outputDuration;
    return planned > 0 ? planned : recordingDuration();
}

double EditorTimeline::editedDuration() const {
    if (!recording_) return 0;
    return currentPlan().outputDuration;
}

double EditorTimeline::sourceLimit(const std::optional<std::string>& sourceID) const {
    if (!sourceID) return recordingDuration();
    double limit = 0;
    for (const auto& clip : effectiveClips()) {
        if (clip.source == sourceID) limit = std::max(limit, clip.end);
    }
    return limit;
}

double EditorTimeline::sourceTime(double outputTime) const {
    return EditorTimeMapping::sourceTime(currentPlan(), recordingDuration(), outputTime);
}

EditorTimeMapping::SourcePosition EditorTimeline::sourcePosition(double outputTime) const {
    return EditorTimeMapping::sourcePosition(currentPlan(), recordingDuration(), outputTime);
}

std::vector<CoordinatorValues::ClipSourceRange> EditorTimeline::clipSourceRanges() const {
    std::vector<CoordinatorValues::ClipSourceRange> ranges;
    for (const auto& clip : effectiveClips())
        ranges.push_back({clip.start, clip.end, TimelineClipSpeed::normalized(clip.speed)});
    return ranges;
}

void EditorTimeline::announceAndSend(const TimelineEditEvent& event) {
    announce_();
    driver_->send(event, true);
}

void EditorTimeline::deleteOutputSpan(double lower, double upper) {
    if (!(recordingDuration() > 0)) return;
    announceAndSend(TimelineEditEvent::DeleteOutputRange{lower, upper, recordingDuration()});
}

void EditorTimeline::removeSection(double from, double to) {
    if (!recording_) throw EditorError::nothingLoaded();
    double duration = recording_->duration;
    // Written so that a NaN anywhere is refused.
    if (!(0 < from && from < to && to < duration)) throw EditorError::splitRangeInvalid(from, to, duration);
    const auto& edits = currentPlan();
    auto start = recordingOutputTime(edits, from);
    auto end = recordingOutputTime(edits, to);
    if (!start || !end) throw EditorError::splitRangeInvalid(from, to, duration);
    announceAndSend(TimelineEditEvent::DeleteOutputRange{*start, *end, duration});
}

bool EditorTimeline::canUndo() const { return driver_->canUndo(); }
bool EditorTimeline::canRedo() const { return driver_->canRedo(); }

void EditorTimeline::undo() {
    announce_();
    driver_->undo();
}

void EditorTimeline::redo() {
    announce_();
    driver_->redo();
}

} // namespace Editor
