#pragma once

// The coordinator's clip part: the video clips as the timeline shows them, their selection and edits, and
// bringing in another file or recording as a clip. Every edit is one undoable step through the timeline part;
// selection is no step. Without a recording of positive length the edits do nothing.
//
// Main thread only. `addClip` suspends while the files are copied on the pool; it is a QObject so that a
// coroutine can tell whether the part (and with it the project) is still there when it resumes.

#include "Editor/Coordinator/CoordinatorValues.h"
#include "Editor/Media/EditorTimelineData.h"
#include "Editor/TimelineEdits/TimelineEditState.h"
#include "Editor/TimelinePlan/EditorTimeMapping.h"

#include <QCoroTask>
#include <QObject>
#include <QUuid>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

class EditorTimeline;

class EditorClips : public QObject {
public:
    explicit EditorClips(EditorTimeline& timeline);

    // 1, 1.25, 1.5, 1.75, 2: the speeds offered for video and audio clips.
    static const std::vector<double>& clipSpeedValues();
    // "1×", "1.25×", … for the offered step nearest the speed.
    static std::string clipSpeedLabel(double speed);

    // The clips that play, as the timeline shows them; empty without a recording of positive length.
    std::vector<EditorClip> clips() const;
    // Whether clips of the source (none: the recording) have a facecam: the recording's facecam movie, or the
    // `….source-<id>.facecam.mov` beside it for an added recording. Looks at the disk.
    bool hasCamera(const std::optional<std::string>& source) const;
    // Whether some clip that plays has a camera.
    bool hasAnyCamera() const;
    // Seconds per frame of the recording; 1/30 without one.
    double frameDuration() const;
    // The speed step of the clip under an output time; none without clips.
    std::optional<double> clipSpeed(double outputTime) const;
    // The selected video clip as `clips()` shows it.
    std::optional<EditorClip> selectedClip() const;
    // The id of the clip at that place in `clips()` (where the window shows it).
    std::optional<QUuid> clipID(int index) const;
    bool canDeleteSelectedClip() const;
    bool canSplitSelected(double outputTime) const;
    std::vector<TimelineSelectedItem> selectedItems() const;
    std::optional<std::filesystem::path> screenVideoURL() const;
    // Ids of the added video sources, in stored order.
    std::vector<std::string> addedSourceIDs() const;

    // Selection is no step of undo.
    void selectClip(const QUuid& clipID);
    // Selects the clip under an output time and gives its id; none without clips.
    std::optional<QUuid> selectClipAtOutputTime(double outputTime);
    void toggleSelected(const TimelineSelectedItem& item);
    // Each of these is one undoable edit; without a recording of positive length they do nothing.
    void splitAtOutputTime(double outputTime);
    void splitSelected(double outputTime);
    // The output time to move the playhead to, or none when nothing was deleted.
    std::optional<double> deleteSelectedClip();
    // Also without a recording (clips are then left alone); nothing when nothing is selected.
    void deleteSelectedItems();
    void trimStart(double outputTime);

    // The edits as the window makes them, each handing back where the playhead goes and what it leaves selected.
    // Splits the selection at the playhead; nothing when it cannot be split there.
    CoordinatorValues::EditOutcome splitSelection(double playhead);
    // Whether `deleteSelection` would delete anything. A selection of video clips alone needs a clip left outside
    // it: the timeline never loses its last clip this way.
    bool canDeleteSelection() const;
    // Deletes the whole selection as one edit, leaving the video clips out of it when it holds all of them besides
    // other items; when video clips went, the playhead goes to the earliest of their starts.
    CoordinatorValues::EditOutcome deleteSelection();
    // Moves the clip's leading or trailing edge to an output time; the playhead goes to where the clip started and
    // the clip under it there is selected (the trimmed one, or the one that now plays at its old start).
    CoordinatorValues::EditOutcome trimClip(const QUuid& clipID, bool leadingEdge, double outputTime);
    // Moves the clip to that place among the clips; playhead and selection stay.
    CoordinatorValues::EditOutcome moveClip(const QUuid& clipID, int toIndex);
    // The output time at which the same picture plays after the change; none without clips.
    std::optional<double> setClipSpeed(double speed, double outputTime);
    // The next offered speed after the clip's, wrapping from 2 to 1.
    std::optional<double> cycleClipSpeed(double outputTime);
    // One undoable edit.
    void setClipCameraLayout(const QUuid& clipID, TimelineCameraLayout layout);
    // Copies the file (and, for a recording, its facecam movie and pointer track) beside the recording on the
    // thread pool, generates the automatic zooms of its pointer track, and adds one clip of all of it at `index`
    // (at the end for none) as one undoable edit. Returns the clip's id; none, with every copied file removed
    // again, when the timeline refuses the clip. Throws AddClipError (nothingLoaded, or the import's refusal; the
    // timeline is unchanged then). `displayName` names the source in the timeline and in errors.
    QCoro::Task<std::optional<QUuid>> addClip(std::filesystem::path from, CoordinatorValues::AddedClipKind kind,
                                              std::string displayName, std::optional<std::filesystem::path> facecam,
                                              std::optional<int64_t> facecamOffsetMs,
                                              std::optional<std::filesystem::path> cursor, int64_t diskFloorBytes,
                                              std::optional<int64_t> index);

private:
    void keepOneClip();

    EditorTimeline& timeline_;
};

} // namespace Editor
