#include "app/Common/PMFont.h"

#include <QStringList>

#include <optional>

namespace App {

namespace {

enum class FontDesign { standard, monospaced };

// `weight` none: the face's default weight, which is what a "regular" role means.
QFont makeFont(double designPoints, std::optional<QFont::Weight> weight, FontDesign design = FontDesign::standard) {
    QFont font;
    if (design == FontDesign::monospaced) {
        font.setFamilies({QStringLiteral("DejaVu Sans Mono")});
        font.setStyleHint(QFont::Monospace);
    } else {
        font.setFamilies({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPointSizeF(PMFont::qtPointSize(designPoints));
    if (weight) font.setWeight(*weight);
    return font;
}

} // namespace

double PMFont::qtPointSize(double designPoints) { return designPoints * 72.0 / 96.0; }

QFont PMFont::make(double designPoints, QFont::Weight weight, bool monospaced) {
    return makeFont(designPoints, weight, monospaced ? FontDesign::monospaced : FontDesign::standard);
}

const QFont& PMFont::rowTitle() {
    static const QFont font = makeFont(13, QFont::Medium);
    return font;
}

const QFont& PMFont::rowSub() {
    static const QFont font = makeFont(11, std::nullopt);
    return font;
}

const QFont& PMFont::sectionLabel() {
    static const QFont font = makeFont(11, QFont::DemiBold);
    return font;
}

const QFont& PMFont::seg() {
    static const QFont font = makeFont(12, QFont::Medium);
    return font;
}

const QFont& PMFont::segSel() {
    static const QFont font = makeFont(12, QFont::DemiBold);
    return font;
}

const QFont& PMFont::bannerTitle() {
    static const QFont font = makeFont(12.5, QFont::DemiBold);
    return font;
}

const QFont& PMFont::bannerText() {
    static const QFont font = makeFont(11.5, std::nullopt);
    return font;
}

const QFont& PMFont::record() {
    static const QFont font = makeFont(13, QFont::DemiBold);
    return font;
}

const QFont& PMFont::mono() {
    static const QFont font = makeFont(9, std::nullopt, FontDesign::monospaced);
    return font;
}

const QFont& PMFont::footer() {
    static const QFont font = makeFont(11, std::nullopt);
    return font;
}

} // namespace App
