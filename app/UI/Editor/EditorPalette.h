#pragma once

// The editor's own colours (timeline and canvas) in a light and a dark instance, and its font roles. The views
// take `dark` when the window's colour scheme is dark and `light` otherwise; both instances have the same fields in
// the same order, so a view switches by swapping the instance. Each instance and font is made once, on first use.
// Main thread (Qt's fonts).

#include <QColor>
#include <QFont>

#include <array>

namespace App {

struct EditorPalette {
    QColor canvasBG;
    QColor trackLane;
    QColor clipFill;
    QColor waveform;
    QColor playhead;
    QColor playheadHead;
    QColor zoomFill;
    QColor zoomBorder;
    QColor clipBorder;
    QColor videoBars;
    QColor trimGrip;
    QColor spanFill;
    QColor trimmedOut;
    QColor ghost;
    QColor audioFill;
    QColor audioBorder;
    QColor audioWave;
    QColor musicFill;
    QColor musicBorder;
    QColor musicWave;
    QColor mutedFill;
    QColor mutedBorder;
    QColor mutedBars;

    static const EditorPalette& light();
    static const EditorPalette& dark();

    struct Field {
        const char* name;
        QColor EditorPalette::*color;
    };
    // Every colour field, in order.
    static const std::array<Field, 23>& fields();
};

// The editor's font roles, all of the UI face (the monospaced roles of the monospaced face).
struct EditorType {
    static const QFont& time();       // 12.5, regular, monospaced
    static const QFont& panelTitle(); // 14, semibold
    static const QFont& tab();        // 10, medium
    static const QFont& field();      // 12.5, regular
    static const QFont& laneTag();    // 10, semibold, monospaced
    static const QFont& ruler();      // 10, regular, monospaced
    static const QFont& title();      // 13, semibold
    static const QFont& meta();       // 11, regular
};

} // namespace App
