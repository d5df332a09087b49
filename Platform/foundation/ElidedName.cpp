#include "Platform/foundation/ElidedName.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace Platform {
namespace {

// A UTF-8 character never needs more than three bytes for each UTF-16 unit it takes (an invalid byte reads as one
// replacement unit), so this many bytes from either end hold more units than the half kept from that end, plus
// whole characters beyond it to tell where its last grapheme cluster ends.
std::size_t bytesFor(std::size_t units) { return 3 * units + 16; }

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The longest run of whole grapheme clusters from the start of `piece` in at most `units` units. Only a boundary
// with a character after it counts: `piece` may end where the name goes on.
qsizetype headLength(const QString& piece, qsizetype units) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, piece);
    qsizetype kept = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at > 0 && at <= units && at < piece.size();
         at = graphemes.toNextBoundary())
        kept = at;
    return kept;
}

// Whether where clusters begin and end after the character `c` can be told without looking before it: a letter, a
// digit, a punctuation mark or a space, never a flag's letter (their pairs are counted from the run's start), a
// picture, a mark or a joiner (an emoji's sequence is read back to its first picture).
bool beginsNoRun(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Separator_Space:
        return true;
    default:
        return false;
    }
}

// Where the longest run of whole grapheme clusters that ends `piece` in at most `units` units begins. `piece` may begin
// inside a cluster, or inside a run whose clusters depend on what came before it: the clusters are found from the last
// character before the run kept that begins no such run; without one, none is kept.
qsizetype tailStart(const QString& piece, qsizetype units) {
    const qsizetype earliest = std::max<qsizetype>(piece.size() - units, 1);
    qsizetype anchor = earliest - 1;
    for (; anchor >= 0; --anchor) {
        const QChar unit = piece.at(anchor);
        if (unit.isLowSurrogate() && anchor > 0 && piece.at(anchor - 1).isHighSurrogate()) {
            if (beginsNoRun(QChar::surrogateToUcs4(piece.at(anchor - 1), unit))) {
                --anchor;
                break;
            }
            --anchor;
        } else if (!unit.isSurrogate() && beginsNoRun(unit.unicode())) {
            break;
        }
    }
    if (anchor < 0) return piece.size();
    const QString known = piece.mid(anchor);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, known);
    graphemes.setPosition(earliest - anchor);
    if (!graphemes.isAtBoundary() && graphemes.toNextBoundary() < 0) return piece.size();
    return anchor + graphemes.position();
}

} // namespace

std::string elidedName(const std::string& name, std::size_t maximumLength) {
    if (name.size() <= maximumLength) return name;
    if (name.size() <= bytesFor(maximumLength) && QString::fromStdString(name).size() <= qsizetype(maximumLength))
        return name;
    if (maximumLength == 0) return {};
    const std::size_t half = (maximumLength - 1) / 2;
    // Only the ends are decoded, each cut at the start of a character so that it reads as it does in the whole name.
    std::size_t headBytes = std::min(name.size(), bytesFor(half));
    while (headBytes < name.size() && headBytes > 0 && isContinuationByte(name[headBytes])) --headBytes;
    std::size_t tailFrom = name.size() - std::min(name.size(), bytesFor(half));
    while (tailFrom < name.size() && isContinuationByte(name[tailFrom])) ++tailFrom;
    const QString head = QString::fromUtf8(name.data(), qsizetype(headBytes));
    const QString tail = QString::fromUtf8(name.data() + tailFrom, qsizetype(name.size() - tailFrom));
    return (head.left(headLength(head, qsizetype(half))) + QChar(0x2026) + tail.mid(tailStart(tail, qsizetype(half))))
        .toStdString();
}

std::string quotedElidedName(const std::string& name) { return "\u201C" + elidedName(name) + "\u201D"; }

} // namespace Platform
