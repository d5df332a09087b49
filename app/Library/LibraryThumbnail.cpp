#include "app/Library/LibraryThumbnail.h"

#include "app/Common/PMFont.h"
#include "app/Library/LibraryPaint.h"
#include "app/Library/LibraryThumbnailCache.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace App {

namespace {

const QFont& pillFont() {
    static const QFont font = PMFont::make(11, QFont::Medium, true);
    return font;
}

} // namespace

LibraryThumbnail::LibraryThumbnail(std::optional<std::string> durationText, bool interruptedAccent, ColorScheme scheme,
                                   bool waitForPanel, QWidget* parent)
    : QWidget(parent), durationText_(std::move(durationText)), interruptedAccent_(interruptedAccent), scheme_(scheme),
      waitForPanel_(waitForPanel) {
    setObjectName(QStringLiteral("libraryThumbnail"));
    setFixedSize(LibraryThumbnailCache::width, LibraryThumbnailCache::height);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&LibraryThumbnailCache::shared(), &LibraryThumbnailCache::ready, this, [this] {
        if (!showsPanel_) update();
    });
}

void LibraryThumbnail::setContent(std::optional<std::string> durationText, bool interruptedAccent, ColorScheme scheme) {
    if (durationText == durationText_ && interruptedAccent == interruptedAccent_ && scheme == scheme_) return;
    durationText_ = std::move(durationText);
    interruptedAccent_ = interruptedAccent;
    scheme_ = scheme;
    showsPanel_ = false;
    update();
}

void LibraryThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    LibraryThumbnailCache::Key key{scheme_, interruptedAccent_, int(std::lround(devicePixelRatioF() * 100))};
    auto& cache = LibraryThumbnailCache::shared();
    QImage panel = waitForPanel_ ? cache.panelNow(key) : cache.panel(key);
    if (panel.isNull()) {
        LibraryPaint::roundedRect(painter, QRectF(rect()), 10, PMPalette::forScheme(scheme_).s3);
    } else {
        painter.drawImage(QPointF(0, 0), panel);
        showsPanel_ = true;
    }
    paintPill(painter);
}

void LibraryThumbnail::paintPill(QPainter& painter) {
    if (!durationText_) return;
    QString text = QString::fromStdString(*durationText_);
    QFontMetricsF metrics(pillFont());
    QSizeF size(metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
    QRectF pill(QPointF(6, height() - 6 - size.height()), size);
    QColor fill = Qt::black;
    fill.setAlphaF(0.7);
    LibraryPaint::roundedRect(painter, pill, 5, fill);
    painter.setFont(pillFont());
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, text);
}

} // namespace App
