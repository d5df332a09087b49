#include "app/Editor/Media/LibraryPickerCard.h"

#include "Platform/foundation/Async.h"
#include "Platform/media/composition/Asset.h"
#include "Platform/media/decoding/MediaFrameGrabber.h"
#include "app/Common/Detached.h"
#include "app/Common/PMFont.h"
#include "app/Common/PopoverStyle.h"
#include "app/Editor/Common/EditorTheme.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace App {

namespace {

QFont cardTitleFont() { return PMFont::make(12, QFont::Medium); }
QFont cardDateFont() { return PMFont::make(11, QFont::Normal); }
QFont badgeFont() { return PMFont::make(10, QFont::DemiBold); }

struct CardMedia {
    std::optional<double> duration;
    std::optional<QImage> poster;
};

// The thumbnails are shown at most 400 points on a side; a larger frame is only scaled down.
constexpr int posterSide = 400;

CardMedia readCardMedia(const std::filesystem::path& video) {
    CardMedia media;
    try {
        const double seconds = Platform::Asset::open(video)->duration().seconds();
        if (std::isfinite(seconds) && seconds >= 0) media.duration = seconds;
    } catch (const std::exception&) {
        // No length: the badge is left out, and the picture is still tried.
    }
    if (auto frame = Platform::uprightVideoFrame(video, {1.0, 1.0, 1.0})) {
        if (frame->width() > posterSide || frame->height() > posterSide) {
            *frame = frame->scaled(posterSide, posterSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        media.poster = std::move(*frame);
    }
    return media;
}

QCoro::Task<void> loadCard(QPointer<LibraryPickerCard> card, std::filesystem::path video,
                           std::function<void(LibraryPickerCard&, CardMedia)> apply) {
    auto job = [video] { return readCardMedia(video); };
    auto reading = Platform::runInPool(std::move(job));
    CardMedia media = co_await std::move(reading);
    if (card) apply(*card, std::move(media));
}

} // namespace

LibraryPickerCard::LibraryPickerCard(LibraryPickerRecording recording, const PMPalette& palette, QWidget* parent)
    : QAbstractButton(parent), recording_(std::move(recording)), palette_(palette) {
    setObjectName(QStringLiteral("recordingCard-%1").arg(QString::fromStdString(recording_.id)));
    setAccessibleName(QString::fromStdString(recording_.title));
    setText(accessibleName());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

int LibraryPickerCard::cardHeight(bool hasDate) {
    double height = thumbnailHeight + 6 + std::ceil(QFontMetricsF(cardTitleFont()).height());
    if (hasDate) height += 6 + std::ceil(QFontMetricsF(cardDateFont()).height());
    return int(std::ceil(height));
}

QString LibraryPickerCard::dateText(std::chrono::system_clock::time_point date) {
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds).toLocalTime();
    const QLocale locale;
    // The abbreviated date style: the month's short name in the user's language ("Mar 1, 2024").
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

void LibraryPickerCard::startLoading() {
    loading_ = true;
    runDetached(loadCard(this, recording_.video, [](LibraryPickerCard& card, CardMedia media) {
        card.duration_ = media.duration;
        card.poster_ = std::move(media.poster);
        card.loaded_ = true;
        card.update();
        emit card.loaded();
    }));
}

void LibraryPickerCard::enterEvent(QEnterEvent*) {
    hovering_ = true;
    update();
}

void LibraryPickerCard::leaveEvent(QEvent*) {
    hovering_ = false;
    update();
}

void LibraryPickerCard::paintEvent(QPaintEvent*) {
    if (!loading_) startLoading();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (isDown()) painter.setOpacity(0.6);

    const QRectF thumbnail(0, 0, width(), thumbnailHeight);
    QPainterPath clip;
    clip.addRoundedRect(thumbnail, 8, 8);
    painter.save();
    painter.setClipPath(clip);
    painter.fillRect(thumbnail, palette_.s2);
    if (poster_) {
        // Scaled to fill: the aspect kept, the excess cut off.
        const QSizeF scaled = QSizeF(poster_->size()).scaled(thumbnail.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(thumbnail.center().x() - scaled.width() / 2, thumbnail.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter.drawImage(target, *poster_);
    }
    if (duration_) {
        const QString label = editorTimeLabel(*duration_);
        const QFontMetricsF metrics(badgeFont());
        const QSizeF badge(std::ceil(metrics.horizontalAdvance(label)) + 10, std::ceil(metrics.height()) + 2);
        const QRectF box(thumbnail.right() - 6 - badge.width(), thumbnail.bottom() - 6 - badge.height(), badge.width(),
                         badge.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 153));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setFont(badgeFont());
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, label);
    }
    painter.restore();
    // The outline, inside the edge.
    const double outline = hovering_ || hasFocus() ? 2 : 1;
    painter.setPen(QPen(hovering_ || hasFocus() ? palette_.accent : palette_.border, outline));
    painter.setBrush(Qt::NoBrush);
    const double inset = outline / 2;
    painter.drawRoundedRect(thumbnail.adjusted(inset, inset, -inset, -inset), 8 - inset, 8 - inset);
    if (hasFocus()) PopoverStyle::focusRing(painter, thumbnail.adjusted(3.5, 3.5, -3.5, -3.5), 5, palette_.text);

    double y = thumbnailHeight + 6;
    const QFontMetricsF titleMetrics(cardTitleFont());
    painter.setFont(cardTitleFont());
    painter.setPen(palette_.text);
    const QString title = titleMetrics.elidedText(QString::fromStdString(recording_.title), Qt::ElideRight, width());
    painter.drawText(QRectF(0, y, width(), std::ceil(titleMetrics.height())), Qt::AlignLeft | Qt::AlignVCenter, title);
    y += std::ceil(titleMetrics.height()) + 6;
    if (recording_.createdAt) {
        painter.setFont(cardDateFont());
        painter.setPen(palette_.text3);
        painter.drawText(QRectF(0, y, width(), std::ceil(QFontMetricsF(cardDateFont()).height())),
                         Qt::AlignLeft | Qt::AlignVCenter, dateText(*recording_.createdAt));
    }
}

} // namespace App
