#pragma once

// The interface's named font roles. The UI face is Inter, an open face with the proportions of a desktop system font,
// with DejaVu Sans behind it where Inter is missing; the monospaced role is DejaVu Sans Mono. Each font is made
// once, on first use, on the GUI thread.

#include <QFont>

namespace App {

struct PMFont {
    static const QFont& rowTitle();     // 13, medium
    static const QFont& rowSub();       // 11
    static const QFont& sectionLabel(); // 11, semibold
    static const QFont& seg();          // 12, medium
    static const QFont& segSel();       // 12, semibold
    static const QFont& bannerTitle();  // 12.5, semibold
    static const QFont& bannerText();   // 11.5
    static const QFont& record();       // 13, semibold
    static const QFont& mono();         // 9, monospaced
    static const QFont& footer();       // 11

    // A design point is one pixel at scale 1, while a Qt point is 1/72 inch: this converts so that a design
    // point is one pixel at X11's usual 96 dpi, and a higher DPI in the X resources scales the text with it.
    static double qtPointSize(double designPoints);

    // A font of the interface's face (or the monospaced one) at `designPoints` and `weight`, for the sizes no role
    // names.
    static QFont make(double designPoints, QFont::Weight weight = QFont::Normal, bool monospaced = false);
};

} // namespace App
