#include "app/UI/Editor/EditorPalette.h"

#include "app/UI/PMFont.h"

namespace App {

namespace {

QColor editorRGB(int red, int green, int blue, double opacity = 1) {
    return QColor::fromRgbF(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                            static_cast<float>(blue / 255.0), static_cast<float>(opacity));
}

EditorPalette makeLightEditorPalette() {
    EditorPalette p;
    p.canvasBG = editorRGB(217, 213, 207);
    p.trackLane = editorRGB(241, 238, 234);
    p.clipFill = editorRGB(252, 250, 248);
    p.waveform = editorRGB(156, 148, 141);
    p.playhead = editorRGB(27, 25, 23);
    p.playheadHead = editorRGB(229, 90, 60);
    p.zoomFill = editorRGB(229, 90, 60, 0.16);
    p.zoomBorder = editorRGB(229, 90, 60);
    p.clipBorder = editorRGB(229, 90, 60, 0.3);
    p.videoBars = editorRGB(179, 170, 163);
    p.trimGrip = editorRGB(239, 156, 138);
    p.spanFill = editorRGB(229, 90, 60, 0.2);
    p.trimmedOut = editorRGB(218, 213, 207, 0.8);
    p.ghost = editorRGB(27, 25, 23, 0.35);
    p.audioFill = editorRGB(248, 230, 228);
    p.audioBorder = editorRGB(229, 90, 60, 0.28);
    p.audioWave = editorRGB(217, 71, 43);
    p.musicFill = editorRGB(236, 232, 248);
    p.musicBorder = editorRGB(107, 91, 214, 0.28);
    p.musicWave = editorRGB(107, 91, 214);
    p.mutedFill = editorRGB(228, 224, 219);
    p.mutedBorder = editorRGB(169, 162, 155, 0.55);
    p.mutedBars = editorRGB(189, 182, 175, 0.75);
    return p;
}

EditorPalette makeDarkEditorPalette() {
    EditorPalette p;
    p.canvasBG = editorRGB(12, 11, 10);
    p.trackLane = editorRGB(32, 29, 27);
    p.clipFill = editorRGB(44, 40, 37);
    p.waveform = editorRGB(110, 102, 95);
    p.playhead = editorRGB(246, 243, 240);
    p.playheadHead = editorRGB(255, 122, 92);
    p.zoomFill = editorRGB(255, 122, 92, 0.2);
    p.zoomBorder = editorRGB(255, 122, 92);
    p.clipBorder = editorRGB(255, 122, 92, 0.32);
    p.videoBars = editorRGB(110, 102, 95);
    p.trimGrip = editorRGB(171, 89, 70);
    p.spanFill = editorRGB(255, 122, 92, 0.24);
    p.trimmedOut = editorRGB(22, 20, 18, 0.78);
    p.ghost = editorRGB(246, 243, 240, 0.4);
    p.audioFill = editorRGB(58, 37, 34);
    p.audioBorder = editorRGB(255, 122, 92, 0.3);
    p.audioWave = editorRGB(255, 122, 92);
    p.musicFill = editorRGB(39, 35, 59);
    p.musicBorder = editorRGB(157, 140, 255, 0.3);
    p.musicWave = editorRGB(157, 140, 255);
    p.mutedFill = editorRGB(26, 24, 22);
    p.mutedBorder = editorRGB(92, 86, 80, 0.6);
    p.mutedBars = editorRGB(74, 69, 65, 0.85);
    return p;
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
