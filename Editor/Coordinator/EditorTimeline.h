#pragma once

// The coordinator's timeline part: the loaded recording, the timeline driver with its undo history, and the
// conversions between output time and source time that every other part builds on.
//
// Every timeline edit goes through `announceAndSend`: the change is announced first (the callback the coordinator
// hands in), then exactly one undoable event is sent, so undo covers timeline edits only. Output time and source
// time are converted through the `TimelineExportEditPlan` of the current snapshot, kept until an edit changes what
// the plan reads.
//
// Main thread only.

#include "Editor/Coordinator/CoordinatorValues.h"
#include "Editor/Timeline/TimelineClip.h"
#include "Editor/TimelinePlan/EditorTimeMapping.h"
#include "Editor/TimelinePlan/TimelineHeldLengths.h"
#include "Platform/foundation/CursorTelemetry.h"

#include <QCoroTask>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

class TimelineEditDriver;
struct TimelineEditEvent;
struct TimelineEditSnapshot;
struct TimelineExportEditPlan;

class EditorTimeline {
public:
    using Recording = CoordinatorValues::Recording;
    using SourceLengths = TimelineHeldLengths::SourceLengths;
    // Tells observers that a change is about to be made; called synchronously before each change.
    using Announce = std::function<void()>;

    explicit EditorTimeline(Announce announce);
    ~EditorTimeline();
    EditorTimeline(const EditorTimeline&) = delete;
    EditorTimeline& operator=(const EditorTimeline&) = delete;

    // Opens the screen video on the thread pool and finds its facecam movie and pointer track beside it; stores
    // nothing. Throws EditorError(noVideoTrack) or Platform::MediaError.
    static QCoro::Task<Recording> open(std::filesystem::path screenVideo, std::optional<int> facecamOffsetMs);
    // The path itself when a file is there and holds a video track; none on any failure. Reads on the pool.
    static QCoro::Task<std::optional<std::filesystem::path>> fileWithVideo(std::filesystem::path file);
    // Makes an opened recording the loaded one, with the empty timeline and nothing to undo, and no pointer track
    // kept. Announces nothing.
    void reset(Recording recording);
    // The lengths of the files the snapshot's added sources and audio sources play, beside the recording; a file
    // that is missing or unreadable is left out. Reads on the pool.
    static QCoro::Task<SourceLengths> measureSources(std::filesystem::path screenVideo, TimelineEditSnapshot edits);
    // A saved timeline replaces the current one with nothing to undo; its clips are held within the loaded recording
    // and the source `lengths` given (TimelineHeldLengths), and its older settings are migrated for it (cameras
    // hidden when the saved look turned the facecam off). Announces nothing.
    void applySaved(TimelineEditSnapshot edits, bool hideCameras, const SourceLengths& lengths = {});

    // The timeline, its edits and its undo history. Never replaced.
    TimelineEditDriver& driver() { return *driver_; }
    const TimelineEditDriver& driver() const { return *driver_; }
    const TimelineEditSnapshot& snapshot() const;
    // The loaded screen recording and the files found beside it; none before a load.
    const std::optional<Recording>& recording() const { return recording_; }
    // The recording's duration; 0 without a recording.
    double recordingDuration() const;
    // The recording's pointer track as read off the main thread when it was opened, kept so that the preview and
    // the export draw from it instead of parsing the file again; none before that or when it could not be read.
    // A track is kept only for the recording's own `cursorTelemetry` file.
    const std::shared_ptr<const Platform::CursorTelemetryPayload>& cursorTelemetry() const { return cursorTelemetry_; }
    void keepCursorTelemetry(const std::filesystem::path& file,
                             std::shared_ptr<const Platform::CursorTelemetryPayload> payload);
    // The plan of the current snapshot over the recording's duration.
    TimelineExportEditPlan plan() const;
    // The same plan, built once for each duration and each state of what the plan reads of the snapshot (its clips,
    // zooms, annotations and camera clips): the window asks for the output's length many times an edit, and a
    // crafted project's plan takes a tenth of a second to build.
    const TimelineExportEditPlan& currentPlan() const;
    // The same plan, held for as long as the caller keeps it: a caller that keeps what it found from a plan tells a
    // new plan by its pointer.
    std::shared_ptr<const TimelineExportEditPlan> sharedPlan() const;
    // The clips that play: the stored clip list, or the one the older fields give (never written back).
    std::vector<TimelineClip> effectiveClips() const;

    // Seconds of the edited output; the recording's duration when the edit leaves nothing; 0 before a load.
    double outputDuration() const;
    // Seconds of the edited output: 0 without a recording and 0 when the edit removes everything.
    double editedDuration() const;
    // The end, in source seconds, of what the timeline uses of an added source; for none (the recording) the
    // recording's duration. 0 when nothing uses the source or nothing is loaded.
    double sourceLimit(const std::optional<std::string>& sourceID) const;
    // The recording's time under an output time.
    double sourceTime(double outputTime) const;
    // The source, and its time, under an output time.
    EditorTimeMapping::SourcePosition sourcePosition(double outputTime) const;
    // One clip's range in its source and its speed snapped to the offered steps, for each clip that plays.
    std::vector<CoordinatorValues::ClipSourceRange> clipSourceRanges() const;

    void announce() const { announce_(); }
    // Announces, then sends exactly one event with undo: how every timeline edit is made.
    void announceAndSend(const TimelineEditEvent& event);
    // Deletes that span of output time as one undoable edit; nothing without a recording of positive length.
    void deleteOutputSpan(double lower, double upper);
    // Deletes what shows the recording between two recording times (0 < from < to < duration) as one undoable
    // edit. Throws EditorError(nothingLoaded), or splitRangeInvalid for bounds out of order or outside the
    // recording, or an end in a part already cut away.
    void removeSection(double from, double to);
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

private:
    Announce announce_;
    std::unique_ptr<TimelineEditDriver> driver_;
    std::optional<Recording> recording_;
    std::shared_ptr<const Platform::CursorTelemetryPayload> cursorTelemetry_;
    struct PlannedSnapshot;
    mutable std::shared_ptr<const PlannedSnapshot> planned_;
};

} // namespace Editor
