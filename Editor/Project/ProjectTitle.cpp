#include "Editor/Project/ProjectTitle.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace Editor::ProjectTitle {

std::string clamped(const std::string& title) {
    // A UTF-8 text no longer than the limit in bytes is no longer in UTF-16 units either.
    if (title.size() <= size_t(maximumLength)) return title;
    const QString text = QString::fromStdString(title);
    if (text.size() <= maximumLength) return title;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(maximumLength);
    qsizetype end = graphemes.isAtBoundary() ? maximumLength : graphemes.toPreviousBoundary();
    if (end <= 0) end = maximumLength - (text.at(maximumLength - 1).isHighSurrogate() ? 1 : 0);
    return text.left(end).toStdString();
}

} // namespace Editor::ProjectTitle
