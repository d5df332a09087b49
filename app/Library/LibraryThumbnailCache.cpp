#include "app/Library/LibraryThumbnailCache.h"

#include "Platform/foundation/Async.h"
#include "app/Library/LibraryPaint.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace App {

namespace {

// Faint stripes on the dark panel, strong ones on the light: the panel tells the palettes apart by one colour.
void paintHatch(QPainter& painter, const PMPalette& palette, double w, double h) {
    painter.fillRect(QRectF(0, 0, w, h), palette.s3);
    if (!(w > -h)) return;
    QColor stripe = Qt::white;
    stripe.setAlphaF(palette.bg == PMPalette::dark().bg ? 0.04 : 0.55);
    painter.setPen(QPen(stripe, 6, Qt::SolidLine, Qt::FlatCap));
    for (double x = -h; x < w; x += 12) painter.drawLine(QPointF(x, h), QPointF(x + h, 0));
}

QCoro::Task<void> paintDetached(QPointer<LibraryThumbnailCache> cache, LibraryThumbnailCache::Key key,
                                std::function<void(QImage)> done) {
    auto job = [key] { return LibraryThumbnailCache::render(key); };
    auto painted = Platform::runInPool(std::move(job));
    QImage image = co_await std::move(painted);
    if (cache) done(std::move(image));
}

} // namespace

LibraryThumbnailCache& LibraryThumbnailCache::shared() {
    static auto* cache = new LibraryThumbnailCache; // lives as long as the process, like the GUI thread
    return *cache;
}

QImage LibraryThumbnailCache::render(const Key& key) {
    const PMPalette& palette = PMPalette::forScheme(key.scheme);
    double scale = key.scalePercent / 100.0;
    QImage image(QSize(int(std::ceil(width * scale)), int(std::ceil(height * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, width, height), 10, 10);
    painter.save();
    painter.setClipPath(clip);
    paintHatch(painter, palette, width, height);
    painter.restore();
    QRectF mark(width / 2.0 - 20, height / 2.0 - 20, 40, 40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(mark);
    LibraryPaint::drawSymbol(painter, LibraryPaint::Symbol::play, mark.adjusted(2, 0, 2, 0), 15, palette.accent);
    if (key.interruptedAccent) LibraryPaint::roundedRect(painter, QRectF(0, 0, 4, height), 2, palette.warnFill);
    return image;
}

QImage LibraryThumbnailCache::panel(const Key& key) {
    auto found = images_.find(key);
    if (found != images_.end()) return found->second;
    if (pending_.insert(key).second) paintInPool(key);
    return QImage();
}

QImage LibraryThumbnailCache::panelNow(const Key& key) {
    auto found = images_.find(key);
    if (found != images_.end()) return found->second;
    return images_[key] = render(key);
}

void LibraryThumbnailCache::clear() {
    images_.clear();
    pending_.clear();
    ++epoch_;
}

void LibraryThumbnailCache::paintInPool(Key key) {
    int epoch = epoch_;
    paintDetached(this, key, [this, key, epoch](QImage image) {
        if (epoch != epoch_) return;
        pending_.erase(key);
        images_[key] = std::move(image);
        emit ready();
    });
}

} // namespace App
