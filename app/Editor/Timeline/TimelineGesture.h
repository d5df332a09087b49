#pragma once

// One pointer drag on the editor's timeline, from the press to the release, without any widget: it turns pointer
// positions into the preview the timeline draws while the button is held (a trimmed edge, a moved clip, a moved
// zoom region, a trimmed or moved audio clip, a scrolled view) and, on release, into exactly one call of the
// timeline's actions. A press that never travels `dragThreshold` points is a click, not a drag: releasing it calls
// nothing, and the timeline treats it as a selection.
//
// Times are seconds of output time; x positions are points in the timeline's own coordinates. Every preview is
// clamped where the edit itself would stop (a clip keeps at least a frame, an edge cannot go past its source, a
// region stays inside the timeline), so what the user sees on release is what the edit makes. Pointer positions
// that are not finite leave the preview where it was.
//
// A plain value; the pure functions make no calls but `finish`'s one.

#include "app/Editor/Timeline/EditorTimelineActions.h"

#include <QUuid>

#include <optional>
#include <variant>
#include <vector>

namespace App {

// Where output time lies on the lane: the lane's left edge and width in points and the window of time it shows.
struct TimelineScale {
    double laneX = 0;
    double laneWidth = 0;
    double start = 0; // the time at the lane's left edge
    double span = 30; // seconds across the lane's width

    double secondsPerPoint() const { return laneWidth > 0 ? span / laneWidth : 0; }
    double x(double time) const;
    double time(double x) const;

    bool operator==(const TimelineScale&) const = default;
};

class TimelineGesture {
public:
    static constexpr double dragThreshold = 3;

    // The trailing or leading edge of video clip `index` following the pointer.
    struct TrimPreview {
        int index = 0;
        bool leadingEdge = false;
        double time = 0;
        bool operator==(const TrimPreview&) const = default;
    };
    // A zoom region dragged by its body (both ends move) or by one edge.
    struct ZoomDrag {
        enum class Part { body, leadingEdge, trailingEdge };
        QUuid id;
        Part part = Part::body;
        double start = 0;
        double end = 0;
        bool operator==(const ZoomDrag&) const = default;
    };
    // Video clip `index` lifted and carried: `offset` seconds from where it was, landing at `toIndex`.
    struct ClipMove {
        int index = 0;
        double offset = 0;
        int toIndex = 0;
        bool operator==(const ClipMove&) const = default;
    };
    struct AudioTrim {
        QUuid id;
        bool leadingEdge = false;
        double time = 0;
        bool operator==(const AudioTrim&) const = default;
    };
    struct AudioMove {
        QUuid id;
        double start = 0;
        bool operator==(const AudioMove&) const = default;
    };
    // The scroll bar's thumb carried: the view's left edge follows.
    struct ScrollDrag {
        double start = 0;
        bool operator==(const ScrollDrag&) const = default;
    };
    using Preview = std::variant<TrimPreview, ZoomDrag, ClipMove, AudioTrim, AudioMove, ScrollDrag>;

    // What the gestures need to know of a clip, in output time.
    struct Span {
        double start = 0;
        double end = 0;
        // How far each edge may travel outwards before it runs out of source, in output seconds; none: no limit.
        std::optional<double> roomBefore;
        std::optional<double> roomAfter;

        Span(double start, double end, std::optional<double> roomBefore = std::nullopt,
             std::optional<double> roomAfter = std::nullopt)
            : start(start), end(end), roomBefore(roomBefore), roomAfter(roomAfter) {}
    };

    // `minimumLength`: the shortest a clip may be trimmed to (a frame).
    static TimelineGesture trimClip(int index, bool leadingEdge, Span clip, double minimumLength, TimelineScale scale,
                                    double pressX);
    // `clips`: every video clip in order, the carried one among them.
    static TimelineGesture moveClip(int index, std::vector<Span> clips, TimelineScale scale, double pressX);
    static TimelineGesture dragZoom(QUuid id, ZoomDrag::Part part, Span region, double timelineLength,
                                    TimelineScale scale, double pressX);
    static TimelineGesture trimAudio(QUuid id, bool leadingEdge, Span clip, double minimumLength, TimelineScale scale,
                                     double pressX);
    static TimelineGesture moveAudio(QUuid id, Span clip, TimelineScale scale, double pressX);
    // `trackWidth`: the scroll bar's width in points, standing for the whole base length `baseLength`.
    static TimelineGesture scroll(double timelineStart, double baseLength, double span, double trackWidth,
                                  double pressX);

    // Follows the pointer.
    void move(double x);
    // Whether the pointer has travelled far enough for a drag.
    bool isDrag() const { return isDrag_; }
    const Preview& preview() const { return preview_; }
    // Follows the pointer to `x` and, when the gesture is a drag that changes something, makes its one call.
    // Returns whether it called.
    bool finish(double x, const EditorTimelineActions& actions);

private:
    TimelineGesture(Preview preview, double pressX, double secondsPerPoint);
    void follow(double seconds);

    Preview original_;
    Preview preview_;
    double pressX_;
    double secondsPerPoint_;
    bool isDrag_ = false;
    // Limits the pointer works within, set by the factories.
    double low_ = 0;
    double high_ = 0;
    double minimumLength_ = 0;
    std::vector<Span> clips_;
};

} // namespace App
