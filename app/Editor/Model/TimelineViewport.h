#pragma once

// The window of output time the editor's timeline shows: a magnification and the time at its left edge, kept in
// range as the timeline's length changes and moved so that a moving playhead stays visible.
//
// A timeline shorter than 30 s is drawn as if it were 30 s long (the base length), so a short take does not fill
// the lane with a few huge clips. The narrowest visible span is 0.12 s: about four frames at 30 fps, still enough
// to place a trim on one frame.
//
// A plain value: every member is a pure function of its fields and arguments.

namespace App {

struct TimelineViewport {
    double zoom = 1.0;       // 1 shows the whole base length
    double start = 0;        // seconds of output time at the left edge
    double lastDuration = 0; // the base length `zoom` was last fitted to

    // The larger of the length and 30 s.
    static double baseLength(double length);
    // 250 up to 30 s; beyond, the zoom that shows 0.12 s (never below 1).
    static double largestZoom(double length);
    double span(double length) const { return baseLength(length) / zoom; }

    // Zooms around an anchor time that keeps its place on screen: the given one, else the playhead when it is in
    // view, else the middle of the view.
    void setZoom(double requested, const double* anchor, double length, double playhead);
    // Brings zoom and start back into range and records the base length.
    void clamp(double length);
    // Keeps the seconds on screen across a change of length; the whole timeline stays whole when it shrinks.
    void keepScale(double length);
    // Pages forward when the playhead passes the right edge; centres it when it is left of the view.
    void reveal(double playhead, double length);

    bool operator==(const TimelineViewport&) const = default;
};

} // namespace App
