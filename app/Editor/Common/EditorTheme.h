#pragma once

// The editor's own colours, font roles and time texts, shared by the editor window's views and the recording and
// music pickers. The colours are those of the timeline and canvas, which the interface palette does not name; the
// views take `dark()` in the dark scheme and `light()` otherwise, and both instances have the same fields so a view
// switches without other changes. Everything here is a pure value or function; the instances and fonts are made
// once, on first use, on the GUI thread.

#include "app/Common/PMPalette.h"

#include <QColor>
#include <QFont>
#include <QString>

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
    // `dark` for the dark scheme, `light` for any other.
    static const EditorPalette& forScheme(ColorScheme scheme);

    struct Field {
        const char* name;
        QColor EditorPalette::*color;
    };
    // Every colour field, in order.
    static const std::array<Field, 23>& fields();
};

// The editor's font roles, all of the interface's face (or its monospaced one), sizes in design points.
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

// "m:ss" of `seconds` rounded down to whole seconds, minutes never folded into hours; "0:00" for a negative or
// non-finite time. A time too large for 64-bit whole seconds reads as the largest that fits.
QString editorTimeLabel(double seconds);

// "m:ss.t" of `seconds` rounded down to tenths; "0:00.0" for a negative or non-finite time. A time whose tenths
// do not fit in 64 bits reads as the largest that fits.
QString editorPreciseTimeLabel(double seconds);

} // namespace App
