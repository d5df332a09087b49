#include "app/Common/PMPalette.h"

namespace App {

namespace {

// sRGB from 0xRRGGBB; Qt's colours are sRGB, as every pixel of ours is.
QColor paletteColor(unsigned rgb, double opacity = 1) {
    QColor color(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                 static_cast<int>(rgb & 0xFF));
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

PMPalette makeLight() {
    return {
        .bg = paletteColor(0xFBFAF8),
        .surface = paletteColor(0xFFFFFF),
        .text = paletteColor(0x1B1917),
        .text2 = paletteColor(0x625C57),
        .text3 = paletteColor(0x716B65),
        .s2 = paletteColor(0xF3F1EE),
        .s3 = paletteColor(0xEAE7E3),
        .border = paletteColor(0xE4E0DB),
        .accent = paletteColor(0xE55A3C),
        .accentHover = paletteColor(0xCF4B30),
        .accentText = paletteColor(0xB23F27),
        .weak = paletteColor(0xFBEAE4),
        .sage = paletteColor(0x5B8A6B),
        .success = paletteColor(0x2E9E5B),
        .popBg = paletteColor(0xFBFAF8, 0.82),
        .popBorder = paletteColor(0x000000, 0.1),
        .hair = paletteColor(0xE9E5E0),
        .segTrack = paletteColor(0xE7E3DE),
        .segSel = paletteColor(0xFFFFFF),
        .ctrlBg = paletteColor(0xFFFFFF),
        .ctrlBorder = paletteColor(0xD9D4CE),
        .onAccent = paletteColor(0xFFFFFF),
        .alertBorder = paletteColor(0xF3D3C7),
        .good = paletteColor(0x5E7A54),
        .goodWeak = paletteColor(0xEDF0E6),
        .goodBorder = paletteColor(0xD3DBC5),
        .danger = paletteColor(0xC62F27),
        .dangerWeak = paletteColor(0xFBE9E6),
        .dangerBorder = paletteColor(0xEFC9C3),
        .warning = paletteColor(0x8A5A00),
        .warnFill = paletteColor(0xE0A63A),
        .warnWeak = paletteColor(0xFBF1D9),
        .warnBorder = paletteColor(0xE8D9A8),
        .sysBlue = paletteColor(0x0A7AFF),
        .faint = paletteColor(0x938C86),
    };
}

PMPalette makeDark() {
    return {
        .bg = paletteColor(0x121110),
        .surface = paletteColor(0x1B1917),
        .text = paletteColor(0xF6F3F0),
        .text2 = paletteColor(0xA7A099),
        .text3 = paletteColor(0x968E88),
        .s2 = paletteColor(0x242120),
        .s3 = paletteColor(0x2F2B29),
        .border = paletteColor(0x322E2B),
        .accent = paletteColor(0xFF7A5C),
        .accentHover = paletteColor(0xFF7A5C),
        .accentText = paletteColor(0xFF9377),
        .weak = paletteColor(0x2C1A14),
        .sage = paletteColor(0x7FB08D),
        .success = paletteColor(0x4CC27A),
        .popBg = paletteColor(0x201E1D, 0.84),
        .popBorder = paletteColor(0xFFFFFF, 0.12),
        .hair = paletteColor(0x2E2A28),
        .segTrack = paletteColor(0x100F0E),
        .segSel = paletteColor(0x413C39),
        .ctrlBg = paletteColor(0x2A2624),
        .ctrlBorder = paletteColor(0x3A3532),
        .onAccent = paletteColor(0x1B1207),
        .alertBorder = paletteColor(0x5A3126),
        .good = paletteColor(0x9DB88F),
        .goodWeak = paletteColor(0x20261B),
        .goodBorder = paletteColor(0x39452D),
        .danger = paletteColor(0xFF5A78),
        .dangerWeak = paletteColor(0x331620),
        .dangerBorder = paletteColor(0x5E2734),
        .warning = paletteColor(0xE0A93A),
        .warnFill = paletteColor(0xE0A93A),
        .warnWeak = paletteColor(0x2C2411),
        .warnBorder = paletteColor(0x4A3C1B),
        .sysBlue = paletteColor(0x0A84FF),
        .faint = paletteColor(0x736C66),
    };
}

} // namespace

const PMPalette& PMPalette::light() {
    static const PMPalette palette = makeLight();
    return palette;
}

const PMPalette& PMPalette::dark() {
    static const PMPalette palette = makeDark();
    return palette;
}

const PMPalette& PMPalette::forScheme(ColorScheme scheme) { return scheme == ColorScheme::dark ? dark() : light(); }

const std::array<PMPalette::Field, 35>& PMPalette::fields() {
    static const std::array<Field, 35> all = {{
        {"bg", &PMPalette::bg},
        {"surface", &PMPalette::surface},
        {"text", &PMPalette::text},
        {"text2", &PMPalette::text2},
        {"text3", &PMPalette::text3},
        {"s2", &PMPalette::s2},
        {"s3", &PMPalette::s3},
        {"border", &PMPalette::border},
        {"accent", &PMPalette::accent},
        {"accentHover", &PMPalette::accentHover},
        {"accentText", &PMPalette::accentText},
        {"weak", &PMPalette::weak},
        {"sage", &PMPalette::sage},
        {"success", &PMPalette::success},
        {"popBg", &PMPalette::popBg},
        {"popBorder", &PMPalette::popBorder},
        {"hair", &PMPalette::hair},
        {"segTrack", &PMPalette::segTrack},
        {"segSel", &PMPalette::segSel},
        {"ctrlBg", &PMPalette::ctrlBg},
        {"ctrlBorder", &PMPalette::ctrlBorder},
        {"onAccent", &PMPalette::onAccent},
        {"alertBorder", &PMPalette::alertBorder},
        {"good", &PMPalette::good},
        {"goodWeak", &PMPalette::goodWeak},
        {"goodBorder", &PMPalette::goodBorder},
        {"danger", &PMPalette::danger},
        {"dangerWeak", &PMPalette::dangerWeak},
        {"dangerBorder", &PMPalette::dangerBorder},
        {"warning", &PMPalette::warning},
        {"warnFill", &PMPalette::warnFill},
        {"warnWeak", &PMPalette::warnWeak},
        {"warnBorder", &PMPalette::warnBorder},
        {"sysBlue", &PMPalette::sysBlue},
        {"faint", &PMPalette::faint},
    }};
    return all;
}

} // namespace App
