#include "app/Editor/Captions/TranscriptItemView.h"

#include "app/Common/PMFont.h"
#include "app/Common/PopoverStyle.h"
#include "app/Editor/Common/EditorTheme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace App {

namespace {

constexpr double itemPaddingX = 3;
constexpr double itemPaddingY = 1;

QString pauseText(const Editor::TranscriptItem::Pause& pause) {
    return QString::asprintf("%.1fs", std::max(0.0, pause.end - pause.start));
}

QString joined(const std::vector<std::string>& texts) {
    QStringList parts;
    for (const auto& text : texts) parts << QString::fromStdString(text);
    return parts.join(QLatin1Char(' '));
}

} // namespace

TranscriptItemView::TranscriptItemView(QString text, TranscriptItemLook look, const PMPalette& palette, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), look_(look), palette_(palette) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    takeContent();
}

void TranscriptItemView::setContent(QString text, TranscriptItemLook look) {
    if (text == text_ && look == look_) return;
    text_ = std::move(text);
    look_ = look;
    takeContent();
    updateGeometry();
    update();
}

std::pair<QString, TranscriptItemLook> TranscriptItemView::content(const Editor::TranscriptItem& item, bool selected) {
    using Look = TranscriptItemLook;
    if (const auto* word = std::get_if<Editor::TranscriptWordItem>(&item.value))
        return {QString::fromStdString(word->text), selected ? Look::selectedWord : Look::word};
    if (const auto* pause = std::get_if<Editor::TranscriptItem::Pause>(&item.value))
        return {pauseText(*pause), selected ? Look::selectedPause : Look::pause};
    if (const auto* removed = std::get_if<Editor::TranscriptRemovedItem>(&item.value))
        return {joined(removed->texts), Look::removed};
    return {QStringLiteral("Transcribing\u2026"), Look::pending};
}

// A view asks to be painted when it is shown; a paragraph of thousands shown at once would list each apart, and every
// repaint then crosses all of its siblings once for each of them. Its paragraph's one request paints them all.
bool TranscriptItemView::event(QEvent* event) {
    if (event->type() != QEvent::UpdateLater || !parentWidget()) return QWidget::event(event);
    parentWidget()->update();
    return true;
}

void TranscriptItemView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Qt::transparent;
    QColor color = palette_.text;
    switch (look_) {
    case TranscriptItemLook::word:
        break;
    case TranscriptItemLook::selectedWord:
    case TranscriptItemLook::selectedPause:
        fill = palette_.weak;
        color = palette_.accentText;
        break;
    case TranscriptItemLook::pause:
        fill = palette_.s2;
        color = palette_.text3;
        break;
    case TranscriptItemLook::removed:
    case TranscriptItemLook::pending:
        color = palette_.text3;
        break;
    }
    PopoverStyle::roundedRect(painter, rect(), 4, fill);
    painter.setFont(font_);
    painter.setPen(color);
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

void TranscriptItemView::takeContent() {
    setAccessibleName(text_);
    const bool pause = look_ == TranscriptItemLook::pause || look_ == TranscriptItemLook::selectedPause;
    font_ = pause ? PMFont::make(11, QFont::Normal, true) : EditorType::field();
    if (look_ == TranscriptItemLook::pending) font_.setItalic(true);
    if (look_ == TranscriptItemLook::removed) font_.setStrikeOut(true);
    hint_ = measured();
}

// Measuring shapes the text, which is most of what making a view costs, and a transcript says the same few hundred
// words again and again: sizes are kept by look and text, the font of each look being fixed.
QSize TranscriptItemView::measured() const {
    static constexpr qsizetype keptTexts = 20'000;
    static QHash<std::pair<int, QString>, QSize> kept;
    const std::pair key(static_cast<int>(look_), text_);
    if (auto found = kept.constFind(key); found != kept.cend()) return *found;
    if (kept.size() >= keptTexts) kept.clear();
    QFontMetricsF metrics(font_);
    const QSize size = {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_) + 2 * itemPaddingX)),
                        static_cast<int>(std::ceil(QFontMetricsF(EditorType::field()).height() + 2 * itemPaddingY))};
    return kept.insert(key, size).value();
}

} // namespace App
