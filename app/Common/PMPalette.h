#pragma once

// The interface's named colours, one light and one dark instance. Views take every colour from here, never from
// the system's palette, so the two appearances stay consistent; a view that draws its own parts hands the chosen
// instance on to them.
//
// Text in `text3`, the quietest text, still reads at 4.5:1 on `bg`, `surface`, `s2` and `ctrlBg`; marks that are not
// text (symbols, ticks, grips, rings, dots) and the ink of a disabled control take `faint`, which is lighter in the
// light look and darker in the dark one, of the same hue.

#include <QColor>

#include <array>

namespace App {

enum class ColorScheme { light, dark };

struct PMPalette {
    QColor bg;
    QColor surface;
    QColor text;
    QColor text2;
    QColor text3;
    QColor s2;
    QColor s3;
    QColor border;
    QColor accent;
    QColor accentHover;
    QColor accentText;
    QColor weak;
    QColor sage;
    QColor success;
    QColor popBg;
    QColor popBorder;
    QColor hair;
    QColor segTrack;
    QColor segSel;
    QColor ctrlBg;
    QColor ctrlBorder;
    QColor onAccent;
    QColor alertBorder;
    QColor good;
    QColor goodWeak;
    QColor goodBorder;
    QColor danger;
    QColor dangerWeak;
    QColor dangerBorder;
    QColor warning;
    QColor warnFill;
    QColor warnWeak;
    QColor warnBorder;
    QColor sysBlue;
    QColor faint;

    static const PMPalette& light();
    static const PMPalette& dark();
    // `dark` for the dark scheme, `light` for any other.
    static const PMPalette& forScheme(ColorScheme scheme);

    struct Field {
        const char* name;
        QColor PMPalette::*color;
    };
    // Every colour field, in order.
    static const std::array<Field, 35>& fields();
};

} // namespace App
