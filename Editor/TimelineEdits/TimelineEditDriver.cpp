#include "Editor/TimelineEdits/TimelineEditDriver.h"

#include "Editor/Timeline/TimelineClipList.h"
#include "Editor/TimelineEdits/TimelineEditReducer.h"

namespace Editor {
namespace {

bool snapshotsDiffer(const TimelineEditState& before, const TimelineEditState& after) {
    return !(before.snapshot == after.snapshot);
}

} // namespace

TimelineEditDriver::TimelineEditDriver(QObject* parent) : QObject(parent) {}

void TimelineEditDriver::send(const TimelineEditEvent& event, bool recordsUndo) {
    sendWith(event, recordsUndo, nullptr);
}

void TimelineEditDriver::send(const TimelineEditEvent& event, bool recordsUndo, const AutoZoomTelemetry& telemetry) {
    sendWith(event, recordsUndo, &telemetry);
}

void TimelineEditDriver::sendWith(const TimelineEditEvent& event, bool recordsUndo,
                                  const AutoZoomTelemetry* telemetry) {
    const TimelineEditState before = state_;
    auto effects = TimelineEditReducer::applying(state_, event);
    emit stateChanged();
    if (recordsUndo) {
        history_.recordChange(before, state_, snapshotsDiffer);
        if (snapshotsDiffer(before, state_)) ++historyRevision_;
    }
    perform(effects, telemetry);
}

std::vector<TimelineEditEffect> TimelineEditDriver::applyWithoutRecording(const TimelineEditEvent& event) {
    auto effects = TimelineEditReducer::applying(state_, event);
    emit stateChanged();
    return effects;
}

void TimelineEditDriver::undo() {
    auto previous = history_.undo(state_);
    if (!previous) return;
    replaceState(std::move(*previous));
    setStatusMessage("Undid timeline edit.");
    ++historyRevision_;
}

void TimelineEditDriver::redo() {
    auto next = history_.redo(state_);
    if (!next) return;
    replaceState(std::move(*next));
    setStatusMessage("Redid timeline edit.");
    ++historyRevision_;
}

void TimelineEditDriver::resetHistory() {
    history_.reset();
    ++historyRevision_;
}

void TimelineEditDriver::applySnapshot(const TimelineEditSnapshot& snapshot) {
    perform(applyWithoutRecording(TimelineEditEvent::ApplySnapshot{snapshot}));
    resetHistory();
}

void TimelineEditDriver::setTranscript(const TimelineTranscript& transcript) {
    perform(applyWithoutRecording(TimelineEditEvent::SetTranscript{transcript}));
}

void TimelineEditDriver::selectClip(const QUuid& id) {
    perform(applyWithoutRecording(TimelineEditEvent::SelectClip{id}));
}

void TimelineEditDriver::selectAudioClip(const QUuid& id) {
    perform(applyWithoutRecording(TimelineEditEvent::SelectAudioClip{id}));
}

void TimelineEditDriver::select(std::optional<TimelineRegionKind> kind, std::optional<QUuid> id) {
    perform(applyWithoutRecording(TimelineEditEvent::Select{kind, id}));
}

void TimelineEditDriver::clearSelection() { perform(applyWithoutRecording(TimelineEditEvent::ClearSelection{})); }

void TimelineEditDriver::toggleSelected(const TimelineSelectedItem& item) {
    perform(applyWithoutRecording(TimelineEditEvent::ToggleSelected{item}));
}

bool TimelineEditDriver::canDeleteClip(const QUuid& id, double duration) const {
    return TimelineClipList::deleteClip(state_.snapshot.clips(duration), id).has_value();
}

bool TimelineEditDriver::canSplitSelected(double outputTime, double duration) const {
    TimelineEditState copy = state_;
    TimelineEditReducer::applying(copy, TimelineEditEvent::SplitSelected{outputTime, duration});
    return snapshotsDiffer(state_, copy);
}

std::optional<std::string> TimelineEditDriver::restoreRefusal(const TimelineEditEvent& event) const {
    TimelineEditState copy = state_;
    TimelineEditReducer::applying(copy, event);
    if (snapshotsDiffer(state_, copy)) return std::nullopt;
    return copy.statusMessage;
}

void TimelineEditDriver::perform(const std::vector<TimelineEditEffect>& effects, const AutoZoomTelemetry* telemetry) {
    for (const auto& effect : effects)
        std::visit([this, telemetry](const auto& request) { generateAutoZooms(request, telemetry); }, effect.value);
}

void TimelineEditDriver::generateAutoZooms(const TimelineEditEffect::GenerateAutoZooms& request,
                                           const AutoZoomTelemetry* given) {
    // A track read beforehand serves only the recording it was read for.
    std::optional<AutoZoomTelemetry> read;
    if (!given || given->file != AutoZoomTelemetry::fileOf(request.videoURL))
        given = &read.emplace(AutoZoomTelemetry::read(request.videoURL));
    const std::optional<AutoZoomTelemetryProblem> problem = given->problem;

    setAutoZoomTelemetryProblem(problem);
    if (!problem) {
        send(TimelineEditEvent::ReplaceAutoZooms{given->zooms(request.duration, request.preset)}, true);
        return;
    }
    // The recording's automatic zooms go all the same (an undoable step), and the status says why none came.
    send(TimelineEditEvent::ReplaceAutoZooms{{}}, true);
    setStatusMessage(message(*problem));
}

void TimelineEditDriver::setAutoZoomTelemetryProblem(std::optional<AutoZoomTelemetryProblem> problem) {
    autoZoomTelemetryProblem_ = problem;
    emit autoZoomTelemetryProblemChanged();
}

void TimelineEditDriver::setStatusMessage(const std::string& text) {
    state_.statusMessage = text;
    emit stateChanged();
}

void TimelineEditDriver::replaceState(TimelineEditState state) {
    state_ = std::move(state);
    emit stateChanged();
}

} // namespace Editor
