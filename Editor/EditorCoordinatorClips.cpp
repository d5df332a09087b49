#include "Editor/EditorCoordinator.h"

#include "Editor/CursorTelemetry/CursorTelemetryPayload.h"
#include "Editor/Media/AddClipError.h"
#include "Editor/Media/AddedSourceImporter.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Timeline/AutoZoomGenerator.h"
#include "Editor/Timeline/TimelineClipList.h"
#include "Editor/Timeline/TimelineExportEditPlan.h"
#include "Platform/Async.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace Editor {

namespace fs = std::filesystem;

namespace {

std::string withTimesSign(std::string label) {
    std::string result;
    for (char c : label) result += c == 'x' ? std::string("×") : std::string(1, c);
    return result;
}

// An import with the automatic zooms of its pointer track, both made on the pool.
struct ImportedClip {
    AddedSourceImporter::Imported imported;
    std::vector<TimelineZoomRegion> zooms;
};

// A pointer track that is missing or does not read only costs the clip its automatic zooms.
std::vector<TimelineZoomRegion> automaticZooms(const AddedSourceImporter::Imported& imported) {
    if (!imported.cursorURL) return {};
    std::vector<TimelineZoomRegion> zooms;
    try {
        auto payload = CursorTelemetryPayload::readFile(*imported.cursorURL);
        zooms = AutoZoomGenerator::generate(payload, imported.duration, TimelineZoomAnimationPreset::balanced);
    } catch (const std::exception&) {
        return {};
    }
    for (auto& zoom : zooms) {
        zoom.mode = TimelineZoomMode::automatic;
        zoom.source = imported.source.id;
    }
    return zooms;
}

// The clip playing at an output time: the last one past the end; none only without clips.
std::optional<QUuid> clipIDAt(const std::vector<TimelineClip>& clips, double outputTime) {
    auto index = TimelineClipList::index(outputTime, clips);
    if (!index) return std::nullopt;
    return clips[*index].id;
}

// The files an import placed beside the recording for a source.
void removeImportedFiles(const fs::path& primary, const TimelineSource& source) {
    std::vector<fs::path> placed;
    for (auto file :
         {ProjectSourceFiles::videoFile(primary, source), ProjectSourceFiles::facecamMovie(primary, source.id),
          ProjectSourceFiles::cursorTelemetry(primary, source.id)})
        if (file) placed.push_back(*file);
    AddedSourceImporter::removePlaced(placed);
}

} // namespace

const std::vector<double>& EditorCoordinator::clipSpeedValues() {
    static const std::vector<double> values(TimelineClipSpeed::values.begin(), TimelineClipSpeed::values.end());
    return values;
}

std::string EditorCoordinator::clipSpeedLabel(double speed) { return withTimesSign(TimelineClipSpeed::label(speed)); }

std::vector<EditorClip> EditorCoordinator::clips() const {
    return EditorTimelineData::clips(driver_->state().snapshot, recordingDuration(),
                                     [this](const std::optional<std::string>& source) { return hasCamera(source); });
}

bool EditorCoordinator::hasCamera(const std::optional<std::string>& source) const {
    if (!recording_) return false;
    if (!source) return recording_->facecam.has_value();
    const auto& sources = driver_->state().snapshot.sources;
    auto found = std::find_if(sources.begin(), sources.end(), [&](const TimelineSource& candidate) {
        return candidate.id == *source && candidate.kind == TimelineSource::Kind::recording;
    });
    if (found == sources.end()) return false;
    auto movie = ProjectSourceFiles::facecamMovie(recording_->screenVideo, *source);
    std::error_code error;
    return movie && fs::exists(*movie, error);
}

double EditorCoordinator::sourceDuration() const { return recordingDuration(); }

double EditorCoordinator::frameDuration() const {
    return 1.0 / std::max(recording_ ? recording_->frameRate : 30.0, 1.0);
}

bool EditorCoordinator::canUndo() const { return driver_->canUndo(); }
bool EditorCoordinator::canRedo() const { return driver_->canRedo(); }

double EditorCoordinator::sourceTime(double outputTime) const {
    auto plan = TimelineExportEditPlan::build(recordingDuration(), driver_->state().snapshot);
    return EditorTimeMapping::sourceTime(plan, recordingDuration(), outputTime);
}

EditorTimeMapping::SourcePosition EditorCoordinator::sourcePosition(double outputTime) const {
    auto plan = TimelineExportEditPlan::build(recordingDuration(), driver_->state().snapshot);
    return EditorTimeMapping::sourcePosition(plan, recordingDuration(), outputTime);
}

std::optional<double> EditorCoordinator::clipSpeed(double outputTime) const {
    auto id = clipIDAt(effectiveClips(), outputTime);
    if (!id) return std::nullopt;
    for (const EditorClip& clip : clips())
        if (clip.clipID == *id) return clip.speed;
    return std::nullopt;
}

std::optional<int> EditorCoordinator::selectedClipIndex() const {
    const auto& selected = driver_->state().selectedClipID;
    if (!selected) return std::nullopt;
    for (const EditorClip& clip : clips())
        if (clip.clipID == *selected) return clip.index;
    return std::nullopt;
}

bool EditorCoordinator::canDeleteSelectedClip() const {
    const auto& selected = driver_->state().selectedClipID;
    if (!selected || !(recordingDuration() > 0)) return false;
    return driver_->canDeleteClip(*selected, recordingDuration());
}

bool EditorCoordinator::canSplitSelected(double outputTime) const {
    if (!(recordingDuration() > 0)) return false;
    return driver_->canSplitSelected(outputTime, recordingDuration());
}

std::vector<TimelineSelectedItem> EditorCoordinator::selectedItems() const { return driver_->state().selectedItems(); }

std::optional<fs::path> EditorCoordinator::screenVideoURL() const {
    if (!recording_) return std::nullopt;
    return recording_->screenVideo;
}

std::vector<std::string> EditorCoordinator::addedSourceIDs() const {
    std::vector<std::string> ids;
    for (const TimelineSource& source : driver_->state().snapshot.sources) ids.push_back(source.id);
    return ids;
}

void EditorCoordinator::selectClip(int index) {
    for (const EditorClip& clip : clips()) {
        if (clip.index != index) continue;
        emit objectWillChange();
        driver_->selectClip(clip.clipID);
        return;
    }
}

std::optional<int> EditorCoordinator::selectClipAtOutputTime(double outputTime) {
    auto id = clipIDAt(effectiveClips(), outputTime);
    if (!id) return std::nullopt;
    for (const EditorClip& clip : clips()) {
        if (clip.clipID != *id) continue;
        emit objectWillChange();
        driver_->selectClip(clip.clipID);
        return clip.index;
    }
    return std::nullopt;
}

void EditorCoordinator::toggleSelected(const TimelineSelectedItem& item) {
    emit objectWillChange();
    driver_->toggleSelected(item);
}

void EditorCoordinator::splitAtOutputTime(double outputTime) {
    if (!(recordingDuration() > 0)) return;
    announceAndSend(TimelineEditEvent::SplitClip{outputTime, recordingDuration()});
}

void EditorCoordinator::splitSelected(double outputTime) {
    if (!(recordingDuration() > 0)) return;
    announceAndSend(TimelineEditEvent::SplitSelected{outputTime, recordingDuration()});
}

std::optional<double> EditorCoordinator::deleteSelectedClip() {
    if (!canDeleteSelectedClip()) return std::nullopt;
    const QUuid selected = *driver_->state().selectedClipID;
    auto all = clips();
    auto clip = std::find_if(all.begin(), all.end(), [&](const EditorClip& c) { return c.clipID == selected; });
    if (clip == all.end()) return std::nullopt;
    const TimelineEditSnapshot before = driver_->state().snapshot;
    announceAndSend(TimelineEditEvent::DeleteClip{selected, recordingDuration()});
    if (driver_->state().snapshot == before) return std::nullopt;
    return std::min(outputDuration(), clip->start);
}

void EditorCoordinator::deleteSelectedItems() {
    if (selectedItems().empty()) return;
    announceAndSend(TimelineEditEvent::DeleteSelection{recordingDuration()});
}

void EditorCoordinator::trimStart(double outputTime) {
    if (!(recordingDuration() > 0)) return;
    double end = outputTime > 0 ? outputTime : 0; // a time that is not a number counts as 0
    announceAndSend(TimelineEditEvent::DeleteOutputRange{0, end, recordingDuration()});
}

void EditorCoordinator::trimEnd(double outputTime) {
    if (std::isnan(outputTime)) return;
    double end = outputDuration();
    deleteOutputSpan(std::min(outputTime, end), end);
}

void EditorCoordinator::trimClip(int index, bool leadingEdge, double outputTime) {
    if (!(recordingDuration() > 0)) return;
    for (const EditorClip& clip : clips())
        if (clip.index == index)
            return announceAndSend(
                TimelineEditEvent::TrimClip{clip.clipID, leadingEdge, outputTime, recordingDuration()});
}

void EditorCoordinator::moveClip(int index, int toIndex) {
    if (!(recordingDuration() > 0)) return;
    for (const EditorClip& clip : clips())
        if (clip.index == index)
            return announceAndSend(TimelineEditEvent::MoveClip{clip.clipID, toIndex, recordingDuration()});
}

std::optional<double> EditorCoordinator::setClipSpeed(double speed, double outputTime) {
    auto id = clipIDAt(effectiveClips(), outputTime);
    if (!id) return std::nullopt;
    EditorTimeMapping::SourcePosition position = sourcePosition(outputTime);
    announceAndSend(TimelineEditEvent::SetClipSpeed{*id, speed, recordingDuration()});
    auto plan = TimelineExportEditPlan::build(recordingDuration(), driver_->state().snapshot);
    if (auto moved = plan.outputTime(position.time, position.source)) return moved;
    return std::min(outputDuration(), outputTime);
}

std::optional<double> EditorCoordinator::cycleClipSpeed(double outputTime) {
    auto speed = clipSpeed(outputTime);
    if (!speed) return std::nullopt;
    const auto& values = clipSpeedValues();
    auto at = std::find(values.begin(), values.end(), *speed);
    double next = at == values.end() ? values[1] : (at + 1 == values.end() ? values.front() : *(at + 1));
    return setClipSpeed(next, outputTime);
}

QCoro::Task<std::optional<QUuid>> EditorCoordinator::addClip(fs::path from, AddedClipKind kind, std::string displayName,
                                                             std::optional<fs::path> facecam,
                                                             std::optional<int64_t> facecamOffsetMs,
                                                             std::optional<fs::path> cursor, int64_t diskFloorBytes,
                                                             std::optional<int64_t> index) {
    if (!recording_) throw AddClipError::nothingLoaded();
    const fs::path primary = recording_->screenVideo;
    const bool isRecording = kind == AddedClipKind::recording;
    // A plain video file has no companions, whatever the caller found beside it.
    if (!isRecording) {
        facecam.reset();
        cursor.reset();
    }
    auto job = [from, isRecording, displayName, facecam, facecamOffsetMs, cursor, primary, diskFloorBytes] {
        ImportedClip result;
        result.imported = AddedSourceImporter::importSource(
            from, isRecording ? TimelineSource::Kind::recording : TimelineSource::Kind::file, displayName, facecam,
            facecamOffsetMs, cursor, primary, diskFloorBytes);
        result.zooms = automaticZooms(result.imported);
        return result;
    };
    QPointer<EditorCoordinator> self(this);
    auto importing = Platform::runInPool(std::move(job));
    ImportedClip imported = co_await std::move(importing);
    const TimelineSource& source = imported.imported.source;
    // The project closed meanwhile: nothing will ever play the copies.
    if (!self) {
        removeImportedFiles(primary, source);
        co_return std::nullopt;
    }

    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.start = 0;
    clip.end = imported.imported.duration;
    clip.speed = 1;
    clip.source = source.id;
    const TimelineEditSnapshot before = driver_->state().snapshot;
    announceAndSend(TimelineEditEvent::AddClip{clip, source, imported.zooms, recordingDuration(), index});
    if (driver_->state().snapshot == before) {
        removeImportedFiles(primary, source);
        co_return std::nullopt;
    }
    co_return clip.id;
}

void EditorCoordinator::undo() {
    emit objectWillChange();
    driver_->undo();
}

void EditorCoordinator::redo() {
    emit objectWillChange();
    driver_->redo();
}

} // namespace Editor
