#include "Editor/Coordinator/EditorClips.h"

#include "Editor/Coordinator/EditorTimeline.h"
#include "Editor/Foundation/EditorLog.h"
#include "Editor/Media/AddClipError.h"
#include "Editor/Media/AddedSourceImporter.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Timeline/TimelineClipList.h"
#include "Editor/TimelineEdits/AutoZoomGenerator.h"
#include "Editor/TimelineEdits/TimelineEditDriver.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"
#include "Platform/files/CursorTelemetryFiles.h"
#include "Platform/foundation/Async.h"

#include <QPointer>

#include <algorithm>
#include <system_error>

namespace Editor {

namespace fs = std::filesystem;

namespace {

bool isSelected(const std::vector<TimelineSelectedItem>& selected, const EditorClip& clip) {
    return std::find(selected.begin(), selected.end(), TimelineSelectedItem::clip(clip.clipID)) != selected.end();
}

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
        auto payload = Platform::readCursorTelemetry(*imported.cursorURL);
        zooms = AutoZoomGenerator::generate(payload, imported.duration, TimelineZoomAnimationPreset::balanced);
    } catch (const std::exception& error) {
        qCWarning(editorLog, "no automatic zooms from the pointer track %s: %s", imported.cursorURL->c_str(),
                  error.what());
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

EditorClips::EditorClips(EditorTimeline& timeline) : timeline_(timeline) {}

const std::vector<double>& EditorClips::clipSpeedValues() {
    static const std::vector<double> values(TimelineClipSpeed::values.begin(), TimelineClipSpeed::values.end());
    return values;
}

std::string EditorClips::clipSpeedLabel(double speed) { return withTimesSign(TimelineClipSpeed::label(speed)); }

std::vector<EditorClip> EditorClips::clips() const {
    return EditorTimelineData::clips(timeline_.driver().state().snapshot, timeline_.recordingDuration(),
                                     [this](const std::optional<std::string>& source) { return hasCamera(source); });
}

bool EditorClips::hasCamera(const std::optional<std::string>& source) const {
    if (!timeline_.recording()) return false;
    if (!source) return timeline_.recording()->facecam.has_value();
    const auto& sources = timeline_.driver().state().snapshot.sources;
    auto found = std::find_if(sources.begin(), sources.end(), [&](const TimelineSource& candidate) {
        return candidate.id == *source && candidate.kind == TimelineSource::Kind::recording;
    });
    if (found == sources.end()) return false;
    auto movie = ProjectSourceFiles::facecamMovie(timeline_.recording()->screenVideo, *source);
    std::error_code error;
    return movie && fs::exists(*movie, error);
}

double EditorClips::frameDuration() const {
    return 1.0 / std::max(timeline_.recording() ? timeline_.recording()->frameRate : 30.0, 1.0);
}

std::optional<double> EditorClips::clipSpeed(double outputTime) const {
    auto id = clipIDAt(timeline_.effectiveClips(), outputTime);
    if (!id) return std::nullopt;
    for (const EditorClip& clip : clips())
        if (clip.clipID == *id) return clip.speed;
    return std::nullopt;
}

std::optional<EditorClip> EditorClips::selectedClip() const {
    const auto& selected = timeline_.driver().state().selectedClipID;
    if (!selected) return std::nullopt;
    for (const EditorClip& clip : clips())
        if (clip.clipID == *selected) return clip;
    return std::nullopt;
}

bool EditorClips::canDeleteSelectedClip() const {
    const auto& selected = timeline_.driver().state().selectedClipID;
    if (!selected || !(timeline_.recordingDuration() > 0)) return false;
    return timeline_.driver().canDeleteClip(*selected, timeline_.recordingDuration());
}

bool EditorClips::canSplitSelected(double outputTime) const {
    if (!(timeline_.recordingDuration() > 0)) return false;
    return timeline_.driver().canSplitSelected(outputTime, timeline_.recordingDuration());
}

std::vector<TimelineSelectedItem> EditorClips::selectedItems() const {
    return timeline_.driver().state().selectedItems();
}

std::optional<fs::path> EditorClips::screenVideoURL() const {
    if (!timeline_.recording()) return std::nullopt;
    return timeline_.recording()->screenVideo;
}

std::vector<std::string> EditorClips::addedSourceIDs() const {
    std::vector<std::string> ids;
    for (const TimelineSource& source : timeline_.driver().state().snapshot.sources) ids.push_back(source.id);
    return ids;
}

void EditorClips::selectClip(const QUuid& clipID) {
    const auto all = clips();
    if (std::none_of(all.begin(), all.end(), [&](const EditorClip& clip) { return clip.clipID == clipID; })) return;
    timeline_.announce();
    timeline_.driver().selectClip(clipID);
}

std::optional<QUuid> EditorClips::selectClipAtOutputTime(double outputTime) {
    auto id = clipIDAt(timeline_.effectiveClips(), outputTime);
    if (!id) return std::nullopt;
    selectClip(*id);
    return id;
}

void EditorClips::toggleSelected(const TimelineSelectedItem& item) {
    timeline_.announce();
    timeline_.driver().toggleSelected(item);
}

void EditorClips::splitAtOutputTime(double outputTime) {
    if (!(timeline_.recordingDuration() > 0)) return;
    timeline_.announceAndSend(TimelineEditEvent::SplitClip{outputTime, timeline_.recordingDuration()});
}

void EditorClips::splitSelected(double outputTime) {
    if (!(timeline_.recordingDuration() > 0)) return;
    timeline_.announceAndSend(TimelineEditEvent::SplitSelected{outputTime, timeline_.recordingDuration()});
}

std::optional<double> EditorClips::deleteSelectedClip() {
    if (!canDeleteSelectedClip()) return std::nullopt;
    const QUuid selected = *timeline_.driver().state().selectedClipID;
    auto all = clips();
    auto clip = std::find_if(all.begin(), all.end(), [&](const EditorClip& c) { return c.clipID == selected; });
    if (clip == all.end()) return std::nullopt;
    const TimelineEditSnapshot before = timeline_.driver().state().snapshot;
    timeline_.announceAndSend(TimelineEditEvent::DeleteClip{selected, timeline_.recordingDuration()});
    if (timeline_.driver().state().snapshot == before) return std::nullopt;
    return std::min(timeline_.outputDuration(), clip->start);
}

void EditorClips::deleteSelectedItems() {
    if (selectedItems().empty()) return;
    timeline_.announceAndSend(TimelineEditEvent::DeleteSelection{timeline_.recordingDuration()});
}

void EditorClips::trimStart(double outputTime) {
    if (!(timeline_.recordingDuration() > 0)) return;
    double end = outputTime > 0 ? outputTime : 0; // a time that is not a number counts as 0
    timeline_.announceAndSend(TimelineEditEvent::DeleteOutputRange{0, end, timeline_.recordingDuration()});
}

std::optional<QUuid> EditorClips::clipID(int index) const {
    for (const EditorClip& clip : clips())
        if (clip.index == index) return clip.clipID;
    return std::nullopt;
}

CoordinatorValues::EditOutcome EditorClips::splitSelection(double playhead) {
    if (!canSplitSelected(playhead)) return {};
    splitSelected(playhead);
    return {true, std::nullopt, std::nullopt};
}

bool EditorClips::canDeleteSelection() const {
    const auto selected = selectedItems();
    if (selected.empty()) return false;
    const bool onlyClips = std::all_of(selected.begin(), selected.end(), [](const TimelineSelectedItem& item) {
        return item.kind == TimelineSelectedItem::Kind::clip;
    });
    if (!onlyClips) return true;
    const auto all = clips();
    return std::any_of(all.begin(), all.end(), [&](const EditorClip& clip) { return !isSelected(selected, clip); });
}

CoordinatorValues::EditOutcome EditorClips::deleteSelection() {
    if (!canDeleteSelection()) return {};
    keepOneClip();
    const auto selected = selectedItems();
    std::optional<double> earliest;
    for (const auto& clip : clips())
        if (isSelected(selected, clip)) earliest = std::min(earliest.value_or(clip.start), clip.start);
    deleteSelectedItems();
    if (!earliest) return {true, std::nullopt, std::nullopt};
    return {true, std::min(*earliest, timeline_.outputDuration()), std::nullopt};
}

// A selection that holds every video clip besides zooms or audio clips would empty the timeline's video: the clips
// leave the selection first, so that the delete takes only the rest.
void EditorClips::keepOneClip() {
    const auto selected = selectedItems();
    const auto all = clips();
    const bool every = !all.empty() && std::all_of(all.begin(), all.end(),
                                                   [&](const EditorClip& clip) { return isSelected(selected, clip); });
    if (!every) return;
    for (const auto& clip : all) toggleSelected(TimelineSelectedItem::clip(clip.clipID));
}

CoordinatorValues::EditOutcome EditorClips::trimClip(const QUuid& clipID, bool leadingEdge, double outputTime) {
    const auto all = clips();
    auto clip = std::find_if(all.begin(), all.end(), [&](const EditorClip& each) { return each.clipID == clipID; });
    if (clip == all.end()) return {};
    const double startBefore = clip->start;
    timeline_.announceAndSend(
        TimelineEditEvent::TrimClip{clipID, leadingEdge, outputTime, timeline_.recordingDuration()});
    selectClipAtOutputTime(startBefore);
    const auto selected = timeline_.driver().state().selectedClipID;
    return {.changed = true,
            .playhead = startBefore,
            .selected = selected ? std::optional(TimelineSelectedItem::clip(*selected)) : std::nullopt};
}

CoordinatorValues::EditOutcome EditorClips::moveClip(const QUuid& clipID, int toIndex) {
    const auto all = clips();
    if (std::none_of(all.begin(), all.end(), [&](const EditorClip& clip) { return clip.clipID == clipID; })) return {};
    timeline_.announceAndSend(TimelineEditEvent::MoveClip{clipID, toIndex, timeline_.recordingDuration()});
    return {true, std::nullopt, std::nullopt};
}

std::optional<double> EditorClips::setClipSpeed(double speed, double outputTime) {
    auto id = clipIDAt(timeline_.effectiveClips(), outputTime);
    if (!id) return std::nullopt;
    EditorTimeMapping::SourcePosition position = timeline_.sourcePosition(outputTime);
    timeline_.announceAndSend(TimelineEditEvent::SetClipSpeed{*id, speed, timeline_.recordingDuration()});
    const TimelineExportEditPlan& plan = timeline_.currentPlan();
    if (auto moved = plan.outputTime(position.time, position.source)) return moved;
    return std::min(timeline_.outputDuration(), outputTime);
}

std::optional<double> EditorClips::cycleClipSpeed(double outputTime) {
    auto speed = clipSpeed(outputTime);
    if (!speed) return std::nullopt;
    const auto& values = clipSpeedValues();
    auto at = std::find(values.begin(), values.end(), *speed);
    double next = at == values.end() ? values[1] : (at + 1 == values.end() ? values.front() : *(at + 1));
    return setClipSpeed(next, outputTime);
}

QCoro::Task<std::optional<QUuid>> EditorClips::addClip(fs::path from, CoordinatorValues::AddedClipKind kind,
                                                       std::string displayName, std::optional<fs::path> facecam,
                                                       std::optional<int64_t> facecamOffsetMs,
                                                       std::optional<fs::path> cursor, int64_t diskFloorBytes,
                                                       std::optional<int64_t> index) {
    if (!timeline_.recording()) throw AddClipError::nothingLoaded();
    const fs::path primary = timeline_.recording()->screenVideo;
    const bool isRecording = kind == CoordinatorValues::AddedClipKind::recording;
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
    QPointer<EditorClips> self(this);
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
    const TimelineEditSnapshot before = timeline_.driver().state().snapshot;
    timeline_.announceAndSend(
        TimelineEditEvent::AddClip{clip, source, imported.zooms, timeline_.recordingDuration(), index});
    if (timeline_.driver().state().snapshot == before) {
        removeImportedFiles(primary, source);
        co_return std::nullopt;
    }
    co_return clip.id;
}

bool EditorClips::hasAnyCamera() const {
    auto all = clips();
    return std::any_of(all.begin(), all.end(), [](const EditorClip& clip) { return clip.hasCamera; });
}

void EditorClips::setClipCameraLayout(const QUuid& clipID, TimelineCameraLayout layout) {
    timeline_.announceAndSend(TimelineEditEvent::SetClipCameraLayout{clipID, layout, timeline_.recordingDuration()});
}

} // namespace Editor
