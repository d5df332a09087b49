#pragma once

// How well text reads on its background, by WCAG 2's contrast ratio of relative luminances (1 to 21; body text
// wants 4.5), and a colour of text moved along its own hue until it reads so. Colours are opaque sRGB, as every
// colour of ours is. Pure functions.

#include <QColor>

namespace App {

struct TextContrast {
    // The least ratio text of any size needs to read.
    static constexpr double readable = 4.5;

    // (L1 + 0.05) / (L2 + 0.05) of the lighter and the darker colour's relative luminance; alpha is ignored.
    static double ratio(const QColor& first, const QColor& second);

    // `ink` itself when it reaches `least` on `background`; otherwise `ink` with its hue and saturation kept, made
    // darker on a background that black reads better on than white (lighter on the others), by the least step of
    // lightness that reaches `least`, or as far as that direction goes.
    static QColor readableOn(const QColor& ink, const QColor& background, double least = readable);
};

} // namespace App
