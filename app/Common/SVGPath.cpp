#include "app/Common/SVGPath.h"

#include <QChar>
#include <QLineF>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <cmath>
#include <optional>

namespace App::SVGPath {

namespace {

// The data as user-perceived characters, so a combining mark never splits a comparison.
class Tokenizer {
public:
    explicit Tokenizer(const QString& data) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, data);
        qsizetype start = 0;
        while (finder.toNextBoundary() != -1) {
            qsizetype end = finder.position();
            characters_.append(data.mid(start, end - start));
            start = end;
        }
    }

    bool atEnd() const { return position_ >= characters_.size(); }
    const QString& current() const { return characters_[position_]; }
    void advance() { ++position_; }

    void skipSeparators() {
        while (!atEnd() && isSeparator(current())) advance();
    }

    double num() {
        skipSeparators();
        QString text;
        if (!atEnd() && (current() == QLatin1String("-") || current() == QLatin1String("+"))) {
            text += current();
            advance();
        }
        bool hasPoint = false;
        while (!atEnd()) {
            const QString& character = current();
            if (character == QLatin1String(".")) {
                if (hasPoint) break;
                hasPoint = true;
            } else if (!isDigit(character)) {
                break;
            }
            text += character;
            advance();
        }
        return toNumber(text);
    }

    static bool isSeparator(const QString& character) {
        return character == QLatin1String(" ") || character == QLatin1String(",") || character == QLatin1String("\n") ||
               character == QLatin1String("\t");
    }

    static char32_t firstScalar(const QString& character) {
        auto scalars = character.toUcs4();
        return scalars.isEmpty() ? 0 : scalars.front();
    }

    static bool isDigit(const QString& character) {
        return QChar::isDigit(firstScalar(character)) ||
               QChar::category(firstScalar(character)) == QChar::Number_Letter ||
               QChar::category(firstScalar(character)) == QChar::Number_Other;
    }

    static bool isLetter(const QString& character) { return QChar::isLetter(firstScalar(character)); }

private:
    // C-locale decimal syntax of ASCII digits only; anything else reads as 0.
    static double toNumber(const QString& text) {
        bool sawDigit = false;
        for (QChar c : text) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                sawDigit = true;
            } else if (c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('+')) {
                return 0;
            }
        }
        if (!sawDigit) return 0;
        bool ok = false;
        double value = text.toDouble(&ok); // QString::toDouble is always the C locale
        return ok ? value : 0;
    }

    QStringList characters_;
    qsizetype position_ = 0;
};

void addArc(QPainterPath& path, QPointF from, QPointF to, double rx, bool largeArc, bool sweep) {
    double dx = to.x() - from.x();
    double dy = to.y() - from.y();
    double squared = dx * dx + dy * dy;
    if (!(squared > 0)) return;
    double chord = std::sqrt(squared);
    double r = rx <= chord / 2 ? chord / 2 : rx;
    double h = std::sqrt(std::max(0.0, r * r - chord * chord / 4));
    double s = largeArc == sweep ? -h : h;
    QPointF centre((from.x() + to.x()) / 2 - dy / chord * s, (from.y() + to.y()) / 2 + dx / chord * s);
    double start = std::atan2(from.y() - centre.y(), from.x() - centre.x());
    double end = std::atan2(to.y() - centre.y(), to.x() - centre.x());
    double span = end - start;
    // Increasing angles turn clockwise on a y-down screen: the sweep flag's direction.
    if (sweep && span < 0) span += 2 * M_PI;
    if (!sweep && span > 0) span -= 2 * M_PI;
    // Qt's arcTo counts degrees counter-clockwise in a y-up sense: negate.
    QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    path.arcTo(box, -start * 180 / M_PI, -span * 180 / M_PI);
    path.lineTo(to); // lands exactly on the end point whatever the rounding
}

// Runs `command` once with its operands; false when the reading must stop.
bool execute(QChar command, Tokenizer& tokens, QPainterPath& path, QPointF& current, QPointF& start) {
    bool relative = command.isLower();
    QChar kind = command.toUpper();
    QPointF origin = relative ? current : QPointF();
    auto point = [&] {
        double x = tokens.num();
        double y = tokens.num();
        return origin + QPointF(x, y);
    };
    if (kind == QLatin1Char('M')) {
        current = start = point();
        path.moveTo(current);
    } else if (kind == QLatin1Char('L')) {
        current = point();
        path.lineTo(current);
    } else if (kind == QLatin1Char('H')) {
        double x = tokens.num();
        current = QPointF(relative ? current.x() + x : x, current.y());
        path.lineTo(current);
    } else if (kind == QLatin1Char('V')) {
        double y = tokens.num();
        current = QPointF(current.x(), relative ? current.y() + y : y);
        path.lineTo(current);
    } else if (kind == QLatin1Char('C')) {
        QPointF c1 = point();
        QPointF c2 = point();
        QPointF end = point();
        path.cubicTo(c1, c2, end);
        current = end;
    } else if (kind == QLatin1Char('A')) {
        double rx = tokens.num();
        tokens.num(); // ry: circular arcs only
        tokens.num(); // rotation
        bool largeArc = tokens.num() != 0;
        bool sweep = tokens.num() != 0;
        QPointF end = point();
        addArc(path, current, end, rx, largeArc, sweep);
        current = end;
    } else if (kind == QLatin1Char('Z')) {
        path.closeSubpath();
        current = start;
    } else {
        return false;
    }
    return true;
}

} // namespace

QPainterPath build(const QString& data) {
    Tokenizer tokens(data);
    QPainterPath path;
    QPointF current;
    QPointF start;
    std::optional<QChar> command;
    for (;;) {
        tokens.skipSeparators();
        if (!tokens.atEnd() && Tokenizer::isLetter(tokens.current())) {
            QString letter = tokens.current();
            tokens.advance();
            // A letter outside the basic plane or with marks is no command: it ends the reading below.
            command = letter.size() == 1 ? letter.front() : QChar(u'?');
        } else {
            if (!command) break;
            if (tokens.atEnd()) break;
            const QString& next = tokens.current();
            bool startsNumber = Tokenizer::isDigit(next) || next == QLatin1String("-") || next == QLatin1String("+") ||
                                next == QLatin1String(".");
            // After a close only a command letter may follow.
            if (!startsNumber || command->toUpper() == QLatin1Char('Z')) break;
        }
        if (!execute(*command, tokens, path, current, start)) break;
        if (command->toUpper() == QLatin1Char('M')) command = command->isLower() ? QChar(u'l') : QChar(u'L');
    }
    return path;
}

} // namespace App::SVGPath
