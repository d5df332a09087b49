#pragma once

// Reads one string of SVG path data into a QPainterPath: the subset the sign-in mark is written in (M, L, H, V,
// C, A, Z, absolute and relative, numbers without exponents, circular arcs only). It never fails: reading stops
// at the first malformed part and keeps what was drawn up to it, including an unclosed last subpath.
//
// Pure; any thread.

#include <QPainterPath>
#include <QString>

namespace App::SVGPath {

QPainterPath build(const QString& data);

} // namespace App::SVGPath
