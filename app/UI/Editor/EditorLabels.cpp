#include "app/UI/Editor/EditorLabels.h"

#include "app/UI/PMSymbol.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace App {

SymbolTextLabel::SymbolTextLabel(std::string symbol, double symbolSize, const QString& text, const QFont& font,
                                 QColor color, double gap, bool wraps, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), symbolSize_(symbolSize), text_(text), font_(font),
      color_(std::move(color)), gap_(gap), wraps_(wraps) {
    setAccessibleName(text);
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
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
    PMSymbol::paint(painter, QRectF(0, std::max(0.0, symbolTop), symbolSize_, symbolSize_), symbol_, color_);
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

namespace {

class Hairline : public QWidget {
public:
    Hairline(QColor color, bool vertical, QWidget* parent) : QWidget(parent), color_(std::move(color)) {
        if (vertical) {
            setFixedWidth(1);
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        } else {
            setFixedHeight(1);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

} // namespace

QWidget* hairline(const PMPalette& palette, bool vertical, QWidget* parent) {
    return new Hairline(palette.hair, vertical, parent);
}

} // namespace App
