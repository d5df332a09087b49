#include "app/Editor/Common/EditorTheme.h"

#include "app/Common/PMFont.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace App {

namespace {

QColor editorColor(int red, int green, int blue, double opacity = 1) {
    QColor color(red, green, blue);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

EditorPalette makeLightEditorPalette() {
    return {
        .canvasBG = editorColor(217, 213, 207),
        .trackLane = editorColor(241, 238, 234),
        .clipFill = editorColor(252, 250, 248),
        .waveform = editorColor(156, 148, 141),
        .playhead = editorColor(27, 25, 23),
        .playheadHead = editorColor(229, 90, 60),
        .zoomFill = editorColor(229, 90, 60, 0.16),
        .zoomBorder = editorColor(229, 90, 60),
        .clipBorder = editorColor(229, 90, 60, 0.3),
        .videoBars = editorColor(179, 170, 163),
        .trimGrip = editorColor(239, 156, 138),
        .spanFill = editorColor(229, 90, 60, 0.2),
        .trimmedOut = editorColor(218, 213, 207, 0.8),
        .ghost = editorColor(27, 25, 23, 0.35),
        .audioFill = editorColor(248, 230, 228),
        .audioBorder = editorColor(229, 90, 60, 0.28),
        .audioWave = editorColor(217, 71, 43),
        .musicFill = editorColor(236, 232, 248),
        .musicBorder = editorColor(107, 91, 214, 0.28),
        .musicWave = editorColor(107, 91, 214),
        .mutedFill = editorColor(228, 224, 219),
        .mutedBorder = editorColor(169, 162, 155, 0.55),
        .mutedBars = editorColor(189, 182, 175, 0.75),
    };
}

EditorPalette makeDarkEditorPalette() {
    return {
        .canvasBG = editorColor(12, 11, 10),
        .trackLane = editorColor(32, 29, 27),
        .clipFill = editorColor(44, 40, 37),
        .waveform = editorColor(110, 102, 95),
        .playhead = editorColor(246, 243, 240),
        .playheadHead = editorColor(255, 122, 92),
        .zoomFill = editorColor(255, 122, 92, 0.2),
        .zoomBorder = editorColor(255, 122, 92),
        .clipBorder = editorColor(255, 122, 92, 0.32),
        .videoBars = editorColor(110, 102, 95),
        .trimGrip = editorColor(171, 89, 70),
        .spanFill = editorColor(255, 122, 92, 0.24),
        .trimmedOut = editorColor(22, 20, 18, 0.78),
        .ghost = editorColor(246, 243, 240, 0.4),
        .audioFill = editorColor(58, 37, 34),
        .audioBorder = editorColor(255, 122, 92, 0.3),
        .audioWave = editorColor(255, 122, 92),
        .musicFill = editorColor(39, 35, 59),
        .musicBorder = editorColor(157, 140, 255, 0.3),
        .musicWave = editorColor(157, 140, 255),
        .mutedFill = editorColor(26, 24, 22),
        .mutedBorder = editorColor(92, 86, 80, 0.6),
        .mutedBars = editorColor(74, 69, 65, 0.85),
    };
}

// floor(value) as a whole number; 2^63 and above (finite) saturate rather than overflow the conversion.
std::int64_t wholeFloor(double value) {
    constexpr double limit = 9223372036854775808.0; // 2^63, exactly representable
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::floor(value));
}

} // namespace

const EditorPalette& EditorPalette::light() {
    static const EditorPalette palette = makeLightEditorPalette();
    return palette;
}

const EditorPalette& EditorPalette::dark() {
    static const EditorPalette palette = makeDarkEditorPalette();
    return palette;
}

const EditorPalette& EditorPalette::forScheme(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? dark() : light();
}

const std::array<EditorPalette::Field, 23>& EditorPalette::fields() {
    static const std::array<Field, 23> all = {{
        {"canvasBG", &EditorPalette::canvasBG},       {"trackLane", &EditorPalette::trackLane},
        {"clipFill", &EditorPalette::clipFill},       {"waveform", &EditorPalette::waveform},
        {"playhead", &EditorPalette::playhead},       {"playheadHead", &EditorPalette::playheadHead},
        {"zoomFill", &EditorPalette::zoomFill},       {"zoomBorder", &EditorPalette::zoomBorder},
        {"clipBorder", &EditorPalette::clipBorder},   {"videoBars", &EditorPalette::videoBars},
        {"trimGrip", &EditorPalette::trimGrip},       {"spanFill", &EditorPalette::spanFill},
        {"trimmedOut", &EditorPalette::trimmedOut},   {"ghost", &EditorPalette::ghost},
        {"audioFill", &EditorPalette::audioFill},     {"audioBorder", &EditorPalette::audioBorder},
        {"audioWave", &EditorPalette::audioWave},     {"musicFill", &EditorPalette::musicFill},
        {"musicBorder", &EditorPalette::musicBorder}, {"musicWave", &EditorPalette::musicWave},
        {"mutedFill", &EditorPalette::mutedFill},     {"mutedBorder", &EditorPalette::mutedBorder},
        {"mutedBars", &EditorPalette::mutedBars},
    }};
    return all;
}

const QFont& EditorType::time() {
    static const QFont font = PMFont::make(12.5, QFont::Normal, true);
    return font;
}

const QFont& EditorType::panelTitle() {
    static const QFont font = PMFont::make(14, QFont::DemiBold);
    return font;
}

const QFont& EditorType::tab() {
    static const QFont font = PMFont::make(10, QFont::Medium);
    return font;
}

const QFont& EditorType::field() {
    static const QFont font = PMFont::make(12.5, QFont::Normal);
    return font;
}

const QFont& EditorType::laneTag() {
    static const QFont font = PMFont::make(10, QFont::DemiBold, true);
    return font;
}

const QFont& EditorType::ruler() {
    static const QFont font = PMFont::make(10, QFont::Normal, true);
    return font;
}

const QFont& EditorType::title() {
    static const QFont font = PMFont::make(13, QFont::DemiBold);
    return font;
}

const QFont& EditorType::meta() {
    static const QFont font = PMFont::make(11, QFont::Normal);
    return font;
}

QString editorTimeLabel(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return QStringLiteral("0:00");
    const std::int64_t whole = wholeFloor(seconds);
    return QString::asprintf("%lld:%02lld", static_cast<long long>(whole / 60), static_cast<long long>(whole % 60));
}

QString editorPreciseTimeLabel(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return QStringLiteral("0:00.0");
    const std::int64_t tenths = wholeFloor(seconds * 10);
    return QString::asprintf("%lld:%02lld.%lld", static_cast<long long>(tenths / 600),
                             static_cast<long long>((tenths / 10) % 60), static_cast<long long>(tenths % 10));
}

} // namespace App
