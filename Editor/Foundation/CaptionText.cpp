#include "Editor/Foundation/CaptionText.h"

#include <QList>
#include <QString>
#include <QTextBoundaryFinder>

namespace Editor::CaptionText {
namespace {

int64_t graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int64_t count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

QString lastGrapheme(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype end = finder.position();
    qsizetype start = finder.toPreviousBoundary();
    return start < 0 ? QString() : text.mid(start, end - start);
}

bool breaksLines(char32_t codePoint) {
    return QChar::category(codePoint) == QChar::Other_Control || codePoint == 0x2028 || codePoint == 0x2029;
}

} // namespace

int64_t length(const std::string& text) {
    if (auto simple = simpleLength(text)) return *simple;
    return graphemeCount(QString::fromStdString(text));
}

std::optional<int64_t> simpleLength(const std::string& text) {
    int64_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            ++count;
            continue;
        }
        // U+00A0–U+02FF in UTF-8: the lead byte C2 with a continuation from A0, or C3–CB with any continuation.
        if (byte < 0xC2 || byte > 0xCB || i + 1 >= text.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((next & 0xC0) != 0x80 || (byte == 0xC2 && next < 0xA0)) return std::nullopt;
        ++count;
        ++i;
    }
    return count;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string result;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) result += ' ';
        result += texts[i];
    }
    return result;
}

std::vector<std::string> tokens(const std::string& text) {
    std::vector<std::string> result;
    QString piece;
    auto flush = [&] {
        if (!piece.isEmpty()) result.push_back(piece.toStdString());
        piece.clear();
    };
    // No white-space character lies outside the Basic Multilingual Plane, so a surrogate pair is never a separator.
    for (QChar c : QString::fromStdString(text)) {
        if (c.isSpace())
            flush();
        else
            piece += c;
    }
    flush();
    return result;
}

bool endsSentence(const std::string& text) {
    // A simple text's last byte is its last cluster: no need to segment every word of a long transcript.
    if (simpleLength(text)) return !text.empty() && (text.back() == '.' || text.back() == '?' || text.back() == '!');
    QString last = lastGrapheme(QString::fromStdString(text));
    return last == u"." || last == u"?" || last == u"!";
}

std::string singleLine(const std::string& text) {
    QString result;
    for (char32_t codePoint : QString::fromStdString(text).toUcs4())
        result += breaksLines(codePoint) ? QString(QChar(u' ')) : QString::fromUcs4(&codePoint, 1);
    return result.toStdString();
}

} // namespace Editor::CaptionText
