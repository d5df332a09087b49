#include "app/UI/Editor/EditorPalette.h"

#include "app/UI/PMFont.h"

namespace App {

namespace {

QColor rgb(int red, int green, int blue, double opacity = 1) {
    return QColor::fromRgbF(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                            static_cast<float>(blue / 255.0), static_cast<float>(opacity));
}

EditorPalette makeLight() {
    EditorPalette p;
    p.canvasBG = rgb(217, 213, 207);
    p.trackLane = rgb(241, 238, 234);
    p.clipFill = rgb(252, 250, 248);
    p.waveform = rgb(156, 148, 141);
    p.playhead = rgb(27, 25, 23);
    p.playheadHead = rgb(229, 90, 60);
    p.zoomFill = rgb(229, 90, 60, 0.16);
    p.zoomBorder = rgb(229, 90, 60);
    p.clipBorder = rgb(229, 90, 60, 0.3);
    p.videoBars = rgb(179, 170, 163);
    p.trimGrip = rgb(239, 156, 138);
    p.spanFill = rgb(229, 90, 60, 0.2);
    p.trimmedOut = rgb(218, 213, 207, 0.8);
    p.ghost = rgb(27, 25, 23, 0.35);
    p.audioFill = rgb(248, 230, 228);
    p.audioBorder = rgb(229, 90, 60, 0.28);
    p.audioWave = rgb(217, 71, 43);
    p.musicFill = rgb(236, 232, 248);
    p.musicBorder = rgb(107, 91, 214, 0.28);
    p.musicWave = rgb(107, 91, 214);
    p.mutedFill = rgb(228, 224, 219);
    p.mutedBorder = rgb(169, 162, 155, 0.55);
    p.mutedBars = rgb(189, 182, 175, 0.75);
    return p;
}

EditorPalette makeDark() {
    EditorPalette p;
    p.canvasBG = rgb(12, 11, 10);
    p.trackLane = rgb(32, 29, 27);
    p.clipFill = rgb(44, 40, 37);
    p.waveform = rgb(110, 102, 95);
    p.playhead = rgb(246, 243, 240);
    p.playheadHead = rgb(255, 122, 92);
    p.zoomFill = rgb(255, 122, 92, 0.2);
    p.zoomBorder = rgb(255, 122, 92);
    p.clipBorder = rgb(255, 122, 92, 0.32);
    p.videoBars = rgb(110, 102, 95);
    p.trimGrip = rgb(171, 89, 70);
    p.spanFill = rgb(255, 122, 92, 0.24);
    p.trimmedOut = rgb(22, 20, 18, 0.78);
    p.ghost = rgb(246, 243, 240, 0.4);
    p.audioFill = rgb(58, 37, 34);
    p.audioBorder = rgb(255, 122, 92, 0.3);
    p.audioWave = rgb(255, 122, 92);
    p.musicFill = rgb(39, 35, 59);
    p.musicBorder = rgb(157, 140, 255, 0.3);
    p.musicWave = rgb(157, 140, 255);
    p.mutedFill = rgb(26, 24, 22);
    p.mutedBorder = rgb(92, 86, 80, 0.6);
    p.mutedBars = rgb(74, 69, 65, 0.85);
    return p;
}

} // namespace

const EditorPalette& EditorPalette::light() {
    static const EditorPalette palette = makeLight();
    return palette;
}

const EditorPalette& EditorPalette::dark() {
    static const EditorPalette palette = makeDark();
    return palette;
}

const std::array<EditorPalette::Field, 23>& EditorPalette::fields() {
    static const std::array<Field, 23> all{{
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

#define PALLIMOR_EDITOR_FONT(role, points, weight, monospaced)                                                         \
    const QFont& EditorType::role() {                                                                                  \
        static const QFont font = PMFont::make(points, weight, monospaced);                                            \
        return font;                                                                                                   \
    }

PALLIMOR_EDITOR_FONT(time, 12.5, QFont::Normal, true)
PALLIMOR_EDITOR_FONT(panelTitle, 14, QFont::DemiBold, false)
PALLIMOR_EDITOR_FONT(tab, 10, QFont::Medium, false)
PALLIMOR_EDITOR_FONT(field, 12.5, QFont::Normal, false)
PALLIMOR_EDITOR_FONT(laneTag, 10, QFont::DemiBold, true)
PALLIMOR_EDITOR_FONT(ruler, 10, QFont::Normal, true)
PALLIMOR_EDITOR_FONT(title, 13, QFont::DemiBold, false)
PALLIMOR_EDITOR_FONT(meta, 11, QFont::Normal, false)

#undef PALLIMOR_EDITOR_FONT

} // namespace App
