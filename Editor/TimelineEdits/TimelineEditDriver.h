#pragma once

// The owner of one open project's timeline edit state. Every edit reaches the state through `send`: the driver
// applies the event with the reducer, records the state before it on the undo history when the snapshot changed,
// publishes the new state and performs the effects the reducer asked for (generating automatic zooms from the
// recording's pointer track, which it reads itself).
//
// The undo history keeps whole states, selection and status text included, so undo gives back exactly what the
// user saw before the edit. A step costs about what its edit changed: the history keeps the long lists in chunks
// shared between neighbouring steps (TimelineHistoryStorage).
//
// Main thread only; nothing here blocks except reading the pointer track and generating automatic zooms from it,
// unless the caller hands in the track it read, and the zooms it generated, off the main thread (as the editor does
// when it opens a recording). `stateChanged` is
// emitted on every write of the state, also when nothing changed, and synchronously inside the call that wrote it;
// likewise `autoZoomTelemetryProblemChanged`.

#include "Editor/TimelineEdits/AutoZoomTelemetryProblem.h"
#include "Editor/TimelineEdits/EditorHistory.h"
#include "Editor/TimelineEdits/TimelineEditEvent.h"
#include "Editor/TimelineEdits/TimelineEditState.h"
#include "Editor/TimelineEdits/TimelineHistoryStorage.h"

#include <QObject>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

class TimelineEditDriver : public QObject {
    Q_OBJECT

public:
    explicit TimelineEditDriver(QObject* parent = nullptr);

    const TimelineEditState& state() const { return state_; }
    std::optional<AutoZoomTelemetryProblem> autoZoomTelemetryProblem() const { return autoZoomTelemetryProblem_; }

    // Applies the event, publishes the state, records an undo step when `recordsUndo` and the snapshot changed (a
    // change of selection or status alone is no step), then performs the event's effects.
    void send(const TimelineEditEvent& event, bool recordsUndo = true);
    // The same, with the automatic zooms it asks for taken from `telemetry`, a pointer track already read (and the
    // zooms generated from it, when they are for the requested length and preset), rather than from one read here;
    // a track read for another recording is not used.
    void send(const TimelineEditEvent& event, bool recordsUndo, const AutoZoomTelemetry& telemetry);

    // Back to the state before the last recorded edit (forward again for redo), with "Undid timeline edit." or
    // "Redid timeline edit." as its status. Nothing at all when there is no step.
    void undo();
    void redo();
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    // Forgets every step; used so that the automatic zooms generated for a freshly loaded recording are no step.
    void resetHistory();
    // Loads a saved timeline: the snapshot replaces the current one, nothing is selected, and there is nothing to
    // undo. (The `ApplySnapshot` event sent through `send` is an ordinary undoable step instead.)
    void applySnapshot(const TimelineEditSnapshot& snapshot);

    // Changes without an undo step: a finished transcript, and the selection.
    void setTranscript(const TimelineTranscript& transcript);
    void selectClip(const QUuid& id);
    void selectAudioClip(const QUuid& id);
    void select(std::optional<TimelineRegionKind> kind, std::optional<QUuid> id);
    void clearSelection();
    void toggleSelected(const TimelineSelectedItem& item);

    // Questions that change and publish nothing.
    // Whether the clip can be deleted (it exists and is not the only clip); the duration need not be usable.
    bool canDeleteClip(const QUuid& id, double duration) const;
    // Whether splitting the selection at the time would change the timeline.
    bool canSplitSelected(double outputTime, double duration) const;
    // For an event that would change nothing, the status text it would show (its refusal, or the current text
    // when it names none); nothing for an event that would change the timeline.
    std::optional<std::string> restoreRefusal(const TimelineEditEvent& event) const;

    // Grows with every recorded step, undo, redo and history reset; for observers of the history's identity.
    int64_t historyRevision() const { return historyRevision_; }

signals:
    void stateChanged();
    void autoZoomTelemetryProblemChanged();

private:
    void sendWith(const TimelineEditEvent& event, bool recordsUndo, const AutoZoomTelemetry* telemetry);
    std::vector<TimelineEditEffect> applyWithoutRecording(const TimelineEditEvent& event);
    // `telemetry`, when given, is the pointer track read beforehand for the effects' automatic zooms.
    void perform(const std::vector<TimelineEditEffect>& effects, const AutoZoomTelemetry* telemetry = nullptr);
    void generateAutoZooms(const TimelineEditEffect::GenerateAutoZooms& request, const AutoZoomTelemetry* given);
    void setAutoZoomTelemetryProblem(std::optional<AutoZoomTelemetryProblem> problem);
    void setStatusMessage(const std::string& text);
    void replaceState(TimelineEditState state);

    TimelineEditState state_ = TimelineEditState::empty();
    std::optional<AutoZoomTelemetryProblem> autoZoomTelemetryProblem_;
    int64_t historyRevision_ = 0;
    EditorHistory<TimelineEditState, TimelineHistoryStorage> history_;
};

} // namespace Editor
