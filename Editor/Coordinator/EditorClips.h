#pragma once

// The coordinator's clip part: the video clips as the timeline shows them, their selection and edits, and
// bringing in another file or recording as a clip. Every edit is one undoable step through the timeline part;
// selection is no step. Without a recording of positive length the edits do nothing.
//
// Main thread only. `addClip` suspends while the files are copied on the pool; it is a QObject so that a
// coroutine can tell whether the part (and with it the project) is still there when it resumes.

#include "Editor/Coordinator/CoordinatorValues.h"
#include "Editor/Media/EditorTimelineData.h"
#include "Editor/Timeline/EditorTimeMapping.h"
#include "Editor/Timeline/TimelineEditState.h"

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

    static const std::vector<double>& clipSpeedValues();
    static std::string clipSpeedLabel(double speed);

    std::vector<EditorClip> clips() const;
    // Looks at the disk.
    bool hasCamera(const std::optional<std::string>& source) const;
    bool hasAnyCamera() const;
    double frameDuration() const;
    std::optional<double> clipSpeed(double outputTime) const;
    std::optional<int> selectedClipIndex() const;
    bool canDeleteSelectedClip() const;
    bool canSplitSelected(double outputTime) const;
    std::vector<TimelineSelectedItem> selectedItems() const;
    std::optional<std::filesystem::path> screenVideoURL() const;
    std::vector<std::string> addedSourceIDs() const;

    void selectClip(int index);
    std::optional<int> selectClipAtOutputTime(double outputTime);
    void toggleSelected(const TimelineSelectedItem& item);
    void splitAtOutputTime(double outputTime);
    void splitSelected(double outputTime);
    std::optional<double> deleteSelectedClip();
    void deleteSelectedItems();
    void trimStart(double outputTime);
    void trimEnd(double outputTime);
    void trimClip(int index, bool leadingEdge, double outputTime);
    void moveClip(int index, int toIndex);
    std::optional<double> setClipSpeed(double speed, double outputTime);
    std::optional<double> cycleClipSpeed(double outputTime);
    void setClipCameraLayout(const QUuid& clipID, TimelineCameraLayout layout);
    QCoro::Task<std::optional<QUuid>> addClip(std::filesystem::path from, CoordinatorValues::AddedClipKind kind,
                                              std::string displayName, std::optional<std::filesystem::path> facecam,
                                              std::optional<int64_t> facecamOffsetMs,
                                              std::optional<std::filesystem::path> cursor, int64_t diskFloorBytes,
                                              std::optional<int64_t> index);

private:
    EditorTimeline& timeline_;
};

} // namespace Editor
