#include "Editor/Foundation/ClampedText.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace Editor {

std::string clampedText(const std::string& text, std::size_t maximumLength) {
    // A UTF-8 text no longer than the limit in bytes is no longer in UTF-16 units either.
    if (text.size() <= maximumLength || maximumLength == 0) return maximumLength == 0 ? std::string() : text;
    // No more than four bytes a unit are ever kept, so only that much of a vast text is converted.
    const std::size_t head = std::min(text.size(), 4 * maximumLength + 4);
    const QString units = QString::fromUtf8(text.data(), qsizetype(head));
    const auto limit = qsizetype(maximumLength);
    if (head == text.size() && units.size() <= limit) return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, units);
    graphemes.setPosition(limit);
    qsizetype end = graphemes.isAtBoundary() ? limit : graphemes.toPreviousBoundary();
    if (end <= 0) end = limit - (units.at(limit - 1).isHighSurrogate() ? 1 : 0);
    return units.left(end).toStdString();
}

} // namespace Editor
