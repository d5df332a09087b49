#include "app/Editor/Model/EditorTimelineViewModel.h"

#include "app/Editor/Model/EditorPlaybackModel.h"

#include <cmath>

namespace App {

EditorTimelineViewModel::EditorTimelineViewModel(const Editor::EditorCoordinator* coordinator, bool ready,
                                                 std::function<double()> length, const EditorPlaybackModel& playback,
                                                 QObject* parent)
    : QObject(parent), coordinator_(coordinator), ready_(ready), length_(std::move(length)), playback_(playback) {
    viewport_.lastDuration = TimelineViewport::baseLength(length_());
}

void EditorTimelineViewModel::announceIfMoved(const TimelineViewport& before) {
    if (!(before == viewport_)) emit changed();
}

void EditorTimelineViewModel::setStart(double start) {
    if (!std::isfinite(start)) return;
    TimelineViewport before = viewport_;
    viewport_.start = start;
    announceIfMoved(before);
}

void EditorTimelineViewModel::setZoom(double zoom, std::optional<double> anchor) {
    TimelineViewport before = viewport_;
    viewport_.setZoom(zoom, anchor ? &*anchor : nullptr, length_(), playback_.currentTime());
    announceIfMoved(before);
}

bool EditorTimelineViewModel::magnify(double magnification) {
    if (!ready_ || !pointer_ || !coordinator_ || !(coordinator_->timeline().outputDuration() > 0)) return false;
    if (!std::isfinite(magnification)) return false;
    double anchor = viewport_.start + pointer_->first * viewport_.span(length_());
    setZoom((magnification + 1) * viewport_.zoom, anchor);
    return true;
}

void EditorTimelineViewModel::keepScale() {
    TimelineViewport before = viewport_;
    viewport_.keepScale(length_());
    announceIfMoved(before);
}

void EditorTimelineViewModel::clamp() {
    TimelineViewport before = viewport_;
    viewport_.clamp(length_());
    announceIfMoved(before);
}

void EditorTimelineViewModel::restore(double zoom, double start) {
    TimelineViewport before = viewport_;
    viewport_.zoom = zoom;
    viewport_.start = start;
    viewport_.clamp(length_());
    viewport_.reveal(playback_.currentTime(), length_());
    announceIfMoved(before);
}

void EditorTimelineViewModel::revealPlayhead() {
    TimelineViewport before = viewport_;
    viewport_.reveal(playback_.currentTime(), length_());
    announceIfMoved(before);
}

} // namespace App
