#pragma once

// The timeline's view in one editor window: its zoom and scroll (a `TimelineViewport`) and where the pointer is
// over its lanes, which a pinch zooms around. It announces its own changes on `changed`, only when the view
// moved; only the timeline draws it. The selection is not here: it is part of the edit, kept and undone by the
// coordinator.
//
// Main thread only.

// Qt's headers come first: moc stumbles over the standard library's <compare> unless Qt's set it up before.
#include <QObject>

#include "Editor/Coordinator/EditorCoordinator.h"
#include "app/Editor/Model/TimelineViewport.h"

#include <functional>
#include <optional>
#include <utility>

namespace App {

class EditorPlaybackModel;

class EditorTimelineViewModel : public QObject {
    Q_OBJECT

public:
    // `length` reads the timeline's whole length as it is now. `coordinator` (none for a window that could not
    // open its recording) and `playback` outlive the model; `ready`: the recording is open for editing.
    EditorTimelineViewModel(const Editor::EditorCoordinator* coordinator, bool ready, std::function<double()> length,
                            const EditorPlaybackModel& playback, QObject* parent = nullptr);

    double zoom() const { return viewport_.zoom; }
    double start() const { return viewport_.start; }
    // The length the zoom was last scaled to.
    double lastDuration() const { return viewport_.lastDuration; }
    // For the timeline's scroll bar and the window's scroll handling, which then call `clamp`.
    void setStart(double start);
    // Zooms around `anchor` (a timeline time), else around the playhead.
    void setZoom(double zoom, std::optional<double> anchor);
    // A pinch over the lanes zooms around the pointer; false when it is elsewhere or there is nothing to zoom.
    bool magnify(double magnification);
    // Keeps the zoom's scale after the timeline's length changed, and brings the view back into the timeline.
    void keepScale();
    void clamp();
    // Scrolls the moving playhead into view.
    void revealPlayhead();
    // Puts back a zoom and scroll the person had (an undo or redo changed the timeline's length under them), brought
    // into range, and brings the playhead into view when it stands outside it.
    void restore(double zoom, double start);

    // (fraction of the lane's width, the lane's width in points); none when the pointer is elsewhere. Not drawn:
    // setting it announces nothing.
    std::optional<std::pair<double, double>> pointer() const { return pointer_; }
    void setPointer(std::optional<std::pair<double, double>> pointer) { pointer_ = pointer; }

signals:
    void changed();

private:
    void announceIfMoved(const TimelineViewport& before);

    const Editor::EditorCoordinator* coordinator_;
    bool ready_;
    std::function<double()> length_;
    const EditorPlaybackModel& playback_;
    TimelineViewport viewport_;
    std::optional<std::pair<double, double>> pointer_;
};

} // namespace App
