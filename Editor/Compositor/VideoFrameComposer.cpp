#include "Editor/Compositor/VideoFrameComposer.h"

#include "Editor/Compositor/FacecamLayer.h"
#include "Editor/Compositor/LentPixels.h"
#include "Editor/Compositor/VideoCompositorError.h"
#include "Editor/Compositor/VideoFrameLayout.h"
#include "Editor/TimelinePlan/TimelineZoomCanvasTransform.h"
#include "Platform/media/pictures/BgraToYuv420.h"
#include "Platform/media/pictures/YuvZoom.h"

#include <QColorSpace>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Editor {
namespace {

constexpr size_t keptBackdrops = 4;
// Preview frames in flight at once: the player's queue of frames made ahead, the one shown, the one kept for a
// paused player and the one being drawn.
constexpr size_t keptFrameCount = 8;

bool sameLook(const VideoBackgroundCompositionInstruction::Fields& a,
              const VideoBackgroundCompositionInstruction::Fields& b) {
    return a.styling == b.styling && a.cropRect == b.cropRect && a.normalizedSize == b.normalizedSize &&
           a.renderSize == b.renderSize && a.pixelScale == b.pixelScale && a.picturePixels == b.picturePixels;
}

QImage upright(const QImage& frame, const QTransform& transform) {
    if (transform.isIdentity()) return frame;
    return frame.transformed(transform, Qt::SmoothTransformation);
}

// Copies `from` into `to` everywhere except `hole`.
void copyAround(const QImage& from, QImage& to, QRect hole) {
    const int width = from.width();
    for (int y = 0; y < from.height(); ++y) {
        const uchar* source = from.constScanLine(y);
        uchar* target = to.scanLine(y);
        if (y < hole.top() || y > hole.bottom() || hole.isEmpty()) {
            std::memcpy(target, source, size_t(width) * 4);
            continue;
        }
        std::memcpy(target, source, size_t(hole.left()) * 4);
        size_t right = size_t(hole.right() + 1);
        std::memcpy(target + right * 4, source + right * 4, (size_t(width) - right) * 4);
    }
}

void copyRect(const QImage& from, QImage& to, QRect rect) {
    rect &= from.rect();
    if (rect.isEmpty()) return;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::memcpy(to.scanLine(y) + size_t(rect.left()) * 4, from.constScanLine(y) + size_t(rect.left()) * 4,
                    size_t(rect.width()) * 4);
}

// `source` less the pixel or two (per shrink) by which it misses a whole shrink onto `target`, taken evenly off both
// sides: a picture scaled by so little would cost a whole resampling pass, for an edge the rounded corners mostly
// cover anyway. `source` itself when it misses by more.
QRect wholeShrink(QRect source, QSize target) {
    auto side = [](int& start, int& length, int shown) {
        if (shown <= 0) return;
        int shrink = std::max(1, int(std::lround(double(length) / shown)));
        int excess = length - shrink * shown;
        if (excess < 0 || excess > 2 * shrink) return;
        start += excess / 2;
        length = shrink * shown;
    };
    int x = source.x(), y = source.y(), width = source.width(), height = source.height();
    side(x, width, target.width());
    side(y, height, target.height());
    return {x, y, width, height};
}

// Where the rounded corners cover a pixel only partly, the backdrop shows through in proportion.
void blendEdges(QImage& frame, const VideoFrameBackdrop& backdrop) {
    for (const auto& edge : backdrop.edges) {
        auto* out = reinterpret_cast<uint8_t*>(frame.scanLine(edge.y)) + size_t(edge.x) * 4;
        auto* base = reinterpret_cast<const uint8_t*>(backdrop.base.constScanLine(edge.y)) + size_t(edge.x) * 4;
        unsigned keep = edge.coverage;
        for (int c = 0; c < 4; ++c) out[c] = uint8_t((out[c] * keep + base[c] * (255 - keep) + 127) / 255);
    }
}

} // namespace

const VideoFrameBackdrop& VideoFrameComposer::backdrop(const VideoBackgroundCompositionInstruction::Fields& fields,
                                                       QSize sourceSize) {
    return *backdropEntry(fields, sourceSize).backdrop;
}

VideoFrameComposer::BackdropEntry&
VideoFrameComposer::backdropEntry(const VideoBackgroundCompositionInstruction::Fields& fields, QSize sourceSize) {
    auto found = std::find_if(backdrops_.begin(), backdrops_.end(), [&](const BackdropEntry& entry) {
        return entry.sourceSize == sourceSize && sameLook(entry.key, fields);
    });
    if (found != backdrops_.end()) {
        std::rotate(backdrops_.begin(), found, found + 1);
        return backdrops_.front();
    }
    BackdropEntry entry;
    entry.key.styling = fields.styling;
    entry.key.cropRect = fields.cropRect;
    entry.key.normalizedSize = fields.normalizedSize;
    entry.key.renderSize = fields.renderSize;
    entry.key.pixelScale = fields.pixelScale;
    entry.key.picturePixels = fields.picturePixels;
    entry.sourceSize = sourceSize;
    entry.backdrop = std::make_shared<const VideoFrameBackdrop>(VideoFrameBackdrop::make(fields, sourceSize));
    backdrops_.insert(backdrops_.begin(), std::move(entry));
    if (backdrops_.size() > keptBackdrops) backdrops_.pop_back();
    return backdrops_.front();
}

void VideoFrameComposer::drawVideo(QImage& frame, const VideoFrameBackdrop& backdrop, const QImage& source) {
    // An opaque source covers its rectangle completely, so the backdrop is copied only around it and the picture
    // replaces the pixels instead of blending with them.
    bool opaque = !source.hasAlphaChannel();
    QRect pixels = backdrop.videoPixels;
    if (opaque)
        copyAround(backdrop.base, frame, pixels);
    else
        copyAround(backdrop.base, frame, QRect());
    if (pixels.isEmpty()) return;
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (opaque) painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(pixels), source, backdrop.sourceRect);
    painter.end();
    blendEdges(frame, backdrop);
}

std::optional<VideoFrameComposer::Zoom>
VideoFrameComposer::zoomAt(const VideoBackgroundCompositionInstruction::Fields& fields, double seconds,
                           QSize frameSize) {
    if (fields.edits.zoomRegions.empty()) return std::nullopt;
    const CursorTelemetryTrack* track = fields.cursorTrack ? &*fields.cursorTrack : nullptr;
    auto effect = TimelineZoomCanvasTransform::activeEffect(fields.edits, fields.editPlan, seconds, track);
    if (!effect || !(effect->scale > 1)) return std::nullopt;
    return Zoom{QPointF(frameSize.width() * effect->focus.x, frameSize.height() * effect->focus.y), effect->scale};
}

bool VideoFrameComposer::zooms(const VideoBackgroundCompositionInstruction::Fields& fields, double seconds,
                               QTransform& transform, QSize frameSize) {
    auto zoom = zoomAt(fields, seconds, frameSize);
    if (!zoom) return false;
    transform = QTransform::fromTranslate(zoom->anchor.x(), zoom->anchor.y());
    transform.scale(zoom->scale, zoom->scale);
    transform.translate(-zoom->anchor.x(), -zoom->anchor.y());
    return true;
}

void VideoFrameComposer::compose(QImage& output, const QImage& source, const QImage* facecam,
                                 const VideoBackgroundCompositionInstruction& instruction, double seconds) {
    const auto& fields = instruction.fields();
    QImage screen = upright(source, fields.preferredTransform);
    const VideoFrameBackdrop& backdrop = this->backdrop(fields, screen.size());
    QSize frameSize = backdrop.layout.frameSize;
    if (output.size() != frameSize || output.format() != QImage::Format_ARGB32_Premultiplied ||
        backdrop.base.isNull() || screen.isNull())
        throw VideoCompositorError(VideoCompositorError::Kind::renderFailed);

    QTransform zoom;
    bool zoomed = zooms(fields, seconds, zoom, frameSize);
    if (zoomed && zoomScratch_.size() != frameSize)
        zoomScratch_ = QImage(frameSize, QImage::Format_ARGB32_Premultiplied);
    if (zoomed && zoomScratch_.isNull()) throw VideoCompositorError(VideoCompositorError::Kind::renderFailed);
    QImage& frame = zoomed ? zoomScratch_ : output;

    drawVideo(frame, backdrop, screen);
    auto facecamPlacement = facecam ? FacecamLayer::place(instruction, seconds) : std::nullopt;
    QImage camera = facecamPlacement ? upright(*facecam, fields.facecamPreferredTransform) : QImage();
    {
        QPainter painter(&frame);
        cursorLayer_.draw(painter, fields, seconds, backdrop.layout.content, frameSize);
        if (facecamPlacement && !facecamPlacement->overZoom)
            FacecamLayer::draw(painter, camera, fields.facecamNormalizedSize, *facecamPlacement, facecamMasks_);
    }

    QPainter painter(&output);
    if (zoomed) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(zoom);
        painter.drawImage(0, 0, zoomScratch_);
        painter.resetTransform();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (facecamPlacement && facecamPlacement->overZoom)
        FacecamLayer::draw(painter, camera, fields.facecamNormalizedSize, *facecamPlacement, facecamMasks_);
    if (instruction.captions) instruction.captions->draw(painter, seconds, frameSize);
}

bool VideoFrameComposer::drawsDecoded(const VideoBackgroundCompositionInstruction& instruction) {
    const auto& fields = instruction.fields();
    if (!fields.preferredTransform.isIdentity()) return false;
    // A cropped picture is left to the ordinary road: its crop need not fall on whole pixels of the picture.
    Rect crop = VideoFrameLayout::make(fields).crop;
    auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    return near(crop.x, 0) && near(crop.y, 0) && near(crop.width, fields.normalizedSize.width) &&
           near(crop.height, fields.normalizedSize.height);
}

VideoFrameComposer::KeptFrame& VideoFrameComposer::keptFrame(QSize size) {
    // A frame another holder still shares would be copied on the first write: only a free one is drawn into.
    std::erase_if(keptFrames_,
                  [&](const KeptFrame& kept) { return kept.image.size() != size && kept.image.isDetached(); });
    for (auto& kept : keptFrames_)
        if (kept.image.isDetached()) return kept;
    // Every frame is still held: the oldest is left to its holders and a new one made.
    if (keptFrames_.size() >= keptFrameCount) keptFrames_.erase(keptFrames_.begin());
    KeptFrame made;
    made.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (made.image.isNull()) throw VideoCompositorError(VideoCompositorError::Kind::renderFailed);
    made.image.setColorSpace(QColorSpace::SRgb);
    keptFrames_.push_back(std::move(made));
    return keptFrames_.back();
}

QImage VideoFrameComposer::composeDecoded(const Platform::DecodedPicture& screen, const QImage* facecam,
                                          const VideoBackgroundCompositionInstruction& instruction, double seconds) {
    const auto& fields = instruction.fields();
    if (screen.isNull() || !drawsDecoded(instruction))
        throw VideoCompositorError(VideoCompositorError::Kind::renderFailed);
    BackdropEntry& entry = backdropEntry(fields, screen.size());
    std::shared_ptr<const VideoFrameBackdrop> held = entry.backdrop;
    const VideoFrameBackdrop& backdrop = *held;
    const QSize frameSize = backdrop.layout.frameSize;
    if (backdrop.base.isNull()) throw VideoCompositorError(VideoCompositorError::Kind::renderFailed);
    KeptFrame& kept = keptFrame(frameSize);

    if (zoomAt(fields, seconds, frameSize)) {
        // The zoom moves the whole frame, backdrop and all: drawn the ordinary way. The picture comes at the size it
        // lands on when it lands whole inside the frame (a whole shrink of the stored one, as the unzoomed frames have
        // it), so that the painter only magnifies it; shrinking it by a half or more, the painter would alias it.
        const QSize stored = screen.size();
        const QSize lands =
            backdrop.videoPixels == backdrop.layout.imagePixels && backdrop.sourceRect == QRectF(QPoint(0, 0), stored)
                ? backdrop.videoPixels.size()
                : stored;
        if (decodedScratch_.size() != lands) decodedScratch_ = QImage(lands, QImage::Format_RGB32);
        if (decodedScratch_.isNull()) throw VideoCompositorError(VideoCompositorError::Kind::renderFailed);
        screen.drawBgra(QRect(QPoint(0, 0), stored), decodedScratch_.bits(), int(decodedScratch_.bytesPerLine()), lands,
                        scaledPlanes_);
        kept.backdrop.reset();
        kept.drawnOver.clear();
        compose(kept.image, decodedScratch_, facecam, instruction, seconds);
        return kept.image;
    }

    if (kept.backdrop != held) {
        copyAround(backdrop.base, kept.image, backdrop.videoPixels);
        kept.backdrop = held;
    } else {
        for (const QRect& area : kept.drawnOver) copyRect(backdrop.base, kept.image, area);
    }
    kept.drawnOver.clear();
    const QRect pixels = backdrop.videoPixels;
    if (!pixels.isEmpty()) {
        QRectF from = backdrop.sourceRect;
        QRect source(QPoint(int(std::lround(from.left())), int(std::lround(from.top()))),
                     QPoint(int(std::lround(from.right())) - 1, int(std::lround(from.bottom())) - 1));
        source = wholeShrink(source, pixels.size());
        uchar* into = kept.image.bits() + std::ptrdiff_t(pixels.top()) * kept.image.bytesPerLine() +
                      std::ptrdiff_t(pixels.left()) * 4;
        screen.drawBgra(source, into, int(kept.image.bytesPerLine()), pixels.size(), scaledPlanes_);
        blendEdges(kept.image, backdrop);
    }

    auto pointer = cursorLayer_.place(fields, seconds, backdrop.layout.content, frameSize);
    auto bubble = facecam ? FacecamLayer::place(instruction, seconds) : std::nullopt;
    if (!pointer && !bubble && !instruction.captions) return kept.image;
    QPainter painter(&kept.image);
    if (pointer) {
        CursorLayer::draw(painter, *pointer);
        kept.drawnOver.push_back(CursorLayer::area(*pointer));
    }
    if (bubble) {
        QImage camera = upright(*facecam, fields.facecamPreferredTransform);
        FacecamLayer::draw(painter, camera, fields.facecamNormalizedSize, *bubble, facecamMasks_);
        kept.drawnOver.push_back(FacecamLayer::area(*bubble));
    }
    if (instruction.captions) {
        instruction.captions->draw(painter, seconds, frameSize);
        kept.drawnOver.push_back(instruction.captions->area(seconds, frameSize));
    }
    painter.end();
    return kept.image;
}

bool VideoFrameComposer::drawsInYuv(const VideoBackgroundCompositionInstruction& instruction) {
    return instruction.sourceInstructions.empty() &&
           !VideoFrameBackdrop::evenWholePictureRect(instruction.fields()).isEmpty();
}

void VideoFrameComposer::drawOverYuv(Platform::YuvPicture& frame, QRect area,
                                     const std::function<void(QPainter&)>& paint) {
    // Chroma samples cover two by two pixels: the area grows to whole samples.
    area.setCoords(area.left() & ~1, area.top() & ~1, area.right() | 1, area.bottom() | 1);
    area &= QRect(0, 0, frame.width(), frame.height());
    if (area.isEmpty()) return;
    if (overScratch_.width() < area.width() || overScratch_.height() < area.height())
        overScratch_ = QImage(area.size().expandedTo(overScratch_.size()), QImage::Format_ARGB32_Premultiplied);
    if (overScratch_.isNull()) throw VideoCompositorError(VideoCompositorError::Kind::renderFailed);
    QImage scratch(overScratch_.bits(), area.width(), area.height(), overScratch_.bytesPerLine(),
                   QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    {
        QPainter painter(&scratch);
        painter.translate(-area.topLeft());
        paint(painter);
    }
    Platform::BgraToYuv420::Planes under;
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        under.bytesPerRow[plane] = frame.bytesPerRow(plane);
        under.data[plane] = frame.planeToFill(plane) + std::ptrdiff_t(area.top() >> shift) * frame.bytesPerRow(plane) +
                            (area.left() >> shift);
    }
    Platform::BgraToYuv420::bt709().blendOver(lentPixels(scratch), under);
}

void VideoFrameComposer::drawPointerYuv(Platform::YuvPicture& frame,
                                        const VideoBackgroundCompositionInstruction::Fields& fields, double seconds,
                                        const Rect& content) {
    auto placement = cursorLayer_.place(fields, seconds, content, QSize(frame.width(), frame.height()));
    if (placement)
        drawOverYuv(frame, CursorLayer::area(*placement),
                    [&](QPainter& painter) { CursorLayer::draw(painter, *placement); });
}

void VideoFrameComposer::drawCaptionsYuv(Platform::YuvPicture& frame, const CaptionDrawing& captions, double seconds) {
    const QSize frameSize(frame.width(), frame.height());
    drawOverYuv(frame, captions.area(seconds, frameSize),
                [&](QPainter& painter) { captions.draw(painter, seconds, frameSize); });
}

void VideoFrameComposer::composeYuv(Platform::YuvPicture& output, const Platform::YuvPicture& picture,
                                    const QImage* facecam, const VideoBackgroundCompositionInstruction& instruction,
                                    double seconds) {
    const auto& fields = instruction.fields();
    if (picture.isNull() || output.isNull() || !drawsInYuv(instruction))
        throw VideoCompositorError(VideoCompositorError::Kind::renderFailed);
    BackdropEntry& entry = backdropEntry(fields, QSize(picture.width(), picture.height()));
    if (!entry.yuv)
        entry.yuv = std::make_shared<const VideoFrameYuvBackdrop>(VideoFrameYuvBackdrop::make(*entry.backdrop));
    const VideoFrameYuvBackdrop& yuv = *entry.yuv;
    if (yuv.isNull() || output.width() != yuv.frameSize.width() || output.height() != yuv.frameSize.height() ||
        picture.width() != yuv.videoPixels.width() || picture.height() != yuv.videoPixels.height())
        throw VideoCompositorError(VideoCompositorError::Kind::renderFailed);

    auto zoom = zoomAt(fields, seconds, yuv.frameSize);
    auto bubble = facecam ? FacecamLayer::place(instruction, seconds) : std::nullopt;
    QImage camera = bubble ? upright(*facecam, fields.facecamPreferredTransform) : QImage();
    auto drawFacecam = [&](Platform::YuvPicture& frame) {
        drawOverYuv(frame, FacecamLayer::area(*bubble), [&](QPainter& painter) {
            FacecamLayer::draw(painter, camera, fields.facecamNormalizedSize, *bubble, facecamMasks_);
        });
    };
    Platform::YuvPicture frame = zoom ? zoomScratchPictures_.take(output.width(), output.height()) : output;
    yuv.draw(frame, picture);
    drawPointerYuv(frame, fields, seconds, entry.backdrop->layout.content);
    if (bubble && !bubble->overZoom) drawFacecam(frame);
    if (zoom) Platform::zoomYuv(frame, output, zoom->anchor.x(), zoom->anchor.y(), zoom->scale);
    if (bubble && bubble->overZoom) drawFacecam(output);
    if (instruction.captions) drawCaptionsYuv(output, *instruction.captions, seconds);
}

} // namespace Editor
