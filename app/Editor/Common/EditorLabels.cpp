#include "app/Editor/Common/EditorLabels.h"

#include "app/Common/PMSymbol.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace App {

SymbolTextLabel::SymbolTextLabel(std::string symbol, double symbolSize, const QString& text, const QFont& font,
                                 QColor color, double gap, bool wraps, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), symbolSize_(symbolSize), text_(text), font_(font), color_(color),
      symbolColor_(color), gap_(gap), wraps_(wraps) {
    setAccessibleName(text);
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
}

void SymbolTextLabel::setContent(std::string symbol, const QString& text, QColor color) {
    const bool resized = text != text_;
    symbol_ = std::move(symbol);
    text_ = text;
    color_ = color;
    symbolColor_ = std::move(color);
    setAccessibleName(text);
    if (resized) updateGeometry();
    update();
}

double SymbolTextLabel::textHeight(double width) const {
    QFontMetricsF metrics(font_);
    if (!wraps_) return metrics.height();
    QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), Qt::TextWordWrap, text_);
    return bounds.height();
}

QSize SymbolTextLabel::sizeHint() const {
    QFontMetricsF metrics(font_);
    double width = symbolSize_ + gap_ + metrics.horizontalAdvance(text_);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(std::max(symbolSize_, metrics.height())))};
}

QSize SymbolTextLabel::minimumSizeHint() const {
    if (!wraps_) return sizeHint();
    return {static_cast<int>(std::ceil(symbolSize_ + gap_ + 40)), static_cast<int>(std::ceil(symbolSize_))};
}

int SymbolTextLabel::heightForWidth(int width) const {
    double textWidth = width - symbolSize_ - gap_;
    return static_cast<int>(std::ceil(std::max(symbolSize_, textHeight(textWidth))));
}

void SymbolTextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFontMetricsF metrics(font_);
    // The symbol sits centred on the first line of text.
    double firstLine = wraps_ ? metrics.height() : height();
    double symbolTop = (std::min<double>(firstLine, height()) - symbolSize_) / 2;
    PMSymbol::paint(painter, QRectF(0, std::max(0.0, symbolTop), symbolSize_, symbolSize_), symbol_, symbolColor_);
    painter.setFont(font_);
    painter.setPen(color_);
    QRectF textBox(symbolSize_ + gap_, 0, width() - symbolSize_ - gap_, height());
    if (wraps_) {
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text_);
    } else {
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text_, Qt::ElideRight, textBox.width() + 1));
    }
}

MiddleElidedLabel::MiddleElidedLabel(const QString& text, const QFont& font, QColor color, int lines, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(std::move(color)), lines_(std::max(1, lines)) {
    setAccessibleName(text);
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MiddleElidedLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void MiddleElidedLabel::setPath(bool path) {
    if (path == path_) return;
    path_ = path;
    updateGeometry();
    update();
}

QString MiddleElidedLabel::shownPath(double width) const {
    QFontMetricsF metrics(font_);
    const qsizetype cut = text_.lastIndexOf(QLatin1Char('/')) + 1;
    if (cut == 0 || metrics.horizontalAdvance(text_) <= width) return metrics.elidedText(text_, Qt::ElideMiddle, width);
    const QString name = metrics.elidedText(text_.mid(cut), Qt::ElideMiddle, width);
    const QString folder = text_.left(cut);
    if (lines_ > 1) return metrics.elidedText(folder, Qt::ElideMiddle, width) + QLatin1Char('\n') + name;
    // A point spare: a text's advance may round above the sum of its parts'.
    return metrics.elidedText(folder, Qt::ElideMiddle, width - metrics.horizontalAdvance(name) - 1) + name;
}

QString MiddleElidedLabel::shownText(double width) const {
    if (path_) return shownPath(width);
    QFontMetricsF metrics(font_);
    if (lines_ == 1) return metrics.elidedText(text_, Qt::ElideMiddle, width);
    QRectF whole = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWrapAnywhere, text_);
    if (whole.height() <= metrics.lineSpacing() * lines_ + 0.5) return text_;
    // The lines hold roughly their widths' worth; a little room for the break points.
    return metrics.elidedText(text_, Qt::ElideMiddle, width * lines_ - metrics.averageCharWidth() * 2 * lines_);
}

QSize MiddleElidedLabel::sizeHint() const {
    QFontMetricsF metrics(font_);
    // A path laid out at a width asks for the lines it shows there: the panels' nested layouts give a widget its
    // hint's height, never the one for its width.
    const int height = path_ && width() > 0 ? heightForWidth(width()) : static_cast<int>(std::ceil(metrics.height()));
    return {static_cast<int>(std::ceil(std::min(metrics.horizontalAdvance(text_), 300.0))), height};
}

void MiddleElidedLabel::resizeEvent(QResizeEvent*) {
    if (path_ && heightForWidth(width()) != height()) updateGeometry();
}

QSize MiddleElidedLabel::minimumSizeHint() const {
    return {20, static_cast<int>(std::ceil(QFontMetricsF(font_).height()))};
}

int MiddleElidedLabel::heightForWidth(int width) const {
    QFontMetricsF metrics(font_);
    if (path_) {
        const qsizetype lines = shownText(width).count(QLatin1Char('\n')) + 1;
        return static_cast<int>(std::ceil(metrics.lineSpacing() * double(lines - 1) + metrics.height()));
    }
    QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWrapAnywhere, shownText(width));
    return static_cast<int>(std::ceil(std::min(bounds.height(), metrics.lineSpacing() * lines_)));
}

void MiddleElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font_);
    painter.setPen(color_);
    int flags = Qt::AlignLeft | Qt::AlignTop | (lines_ > 1 && !path_ ? Qt::TextWrapAnywhere : 0);
    painter.drawText(rect(), flags, shownText(width()));
}

EndElidedLabel::EndElidedLabel(const QString& text, const QFont& font, QColor color, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(std::move(color)) {
    setAccessibleName(text);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void EndElidedLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString EndElidedLabel::shownText(double width) const {
    return QFontMetricsF(font_).elidedText(text_, Qt::ElideRight, width);
}

QSize EndElidedLabel::sizeHint() const {
    QFontMetricsF metrics(font_);
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))),
            static_cast<int>(std::ceil(metrics.height()))};
}

QSize EndElidedLabel::minimumSizeHint() const {
    // Room for a word's start and the ellipsis, so that a cut title still says which it is.
    QFontMetricsF metrics(font_);
    const double least = metrics.horizontalAdvance(QStringLiteral("Wwww\u2026"));
    return {static_cast<int>(std::ceil(std::min(least, metrics.horizontalAdvance(text_)))),
            static_cast<int>(std::ceil(metrics.height()))};
}

void EndElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font_);
    painter.setPen(color_);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText(width()));
}

ProgressLine::ProgressLine(double progress, QColor tint, QColor track, QWidget* parent)
    : QWidget(parent), progress_(shown(progress)), tint_(std::move(tint)), track_(std::move(track)) {
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Progress"));
}

void ProgressLine::setProgress(double progress) {
    const double next = shown(progress);
    if (next == progress_) return;
    progress_ = next;
    update();
}

double ProgressLine::shown(double progress) {
    if (std::isnan(progress)) return 1;
    return std::clamp(progress, 0.0, 1.0);
}

void ProgressLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QRectF track = QRectF(rect()).adjusted(0, 1, 0, -1);
    painter.setBrush(track_);
    painter.drawRoundedRect(track, 2, 2);
    if (progress_ <= 0) return;
    painter.setBrush(tint_);
    painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * progress_, track.height()), 2, 2);
}

namespace {

class ColourFill : public QWidget {
public:
    ColourFill(QColor colour, QWidget* parent) : QWidget(parent), colour_(std::move(colour)) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

} // namespace

QWidget* colourFill(QColor colour, QWidget* parent) { return new ColourFill(std::move(colour), parent); }

QWidget* hairline(const PMPalette& palette, bool vertical, QWidget* parent) {
    QWidget* line = colourFill(palette.hair, parent);
    // A one-point line between regions never takes a click meant for either.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (vertical) {
        line->setFixedWidth(1);
        line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        line->setFixedHeight(1);
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    return line;
}

QVBoxLayout* stackedColumn(QWidget* owner, int padding) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    return layout;
}

} // namespace App
