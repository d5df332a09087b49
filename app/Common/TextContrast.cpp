#include "app/Common/TextContrast.h"

#include <algorithm>
#include <cmath>

namespace App {

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor withLightness(const QColor& ink, double lightness) {
    const QColor hsl = ink.toHsl();
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness), ink.alphaF()).toRgb();
}

} // namespace

double TextContrast::ratio(const QColor& first, const QColor& second) {
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor TextContrast::readableOn(const QColor& ink, const QColor& background, double least) {
    if (ratio(ink, background) >= least) return ink;
    const bool darken = ratio(Qt::black, background) >= ratio(Qt::white, background);
    // Lightness from the ink's own towards the end that reads: the ratio grows with each step along the way, so a
    // halving search finds the nearest that reaches `least` (to 1/1024, finer than a channel's step).
    double near = ink.toHsl().lightnessF();
    double far = darken ? 0.0 : 1.0;
    if (ratio(withLightness(ink, far), background) < least) return withLightness(ink, far);
    for (int step = 0; step < 10; ++step) {
        const double middle = (near + far) / 2;
        (ratio(withLightness(ink, middle), background) >= least ? far : near) = middle;
    }
    return withLightness(ink, far);
}

} // namespace App
