#include "Editor/Export/VideoExportRendererFrames.h"

#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"
#include "Editor/Compositor/VideoBackgroundCompositor.h"
#include "Editor/Compositor/VideoCompositorError.h"
#include "Editor/Compositor/VideoFrameBackdrop.h"
#include "Editor/Compositor/VideoFrameComposer.h"
#include "Editor/Compositor/VideoFrameLayout.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>

namespace Editor::VideoExportRenderer {

namespace {

// Whether `image` drawn through `transform` covers every pixel of a frame of `size` with whole pixels of its own: an
// upright scale and shift onto pixel edges that reaches past each side. A frame it covers needs no black behind it.
bool coversFrame(const QTransform& transform, QSize imageSize, QSize size) {
    if (transform.type() > QTransform::TxScale || transform.m11() <= 0 || transform.m22() <= 0) return false;
    QRectF drawn = transform.mapRect(QRectF(QPointF(0, 0), QSizeF(imageSize)));
    auto whole = [](double value) { return std::abs(value - std::round(value)) < 1e-6; };
    return whole(drawn.left()) && whole(drawn.top()) && whole(drawn.right()) && whole(drawn.bottom()) &&
           drawn.left() < 0.5 && drawn.top() < 0.5 && drawn.right() > size.width() - 0.5 &&
           drawn.bottom() > size.height() - 0.5;
}

// The layer's transform for a picture the decoder scaled from `storedSize` to `pictureSize`. A picture scaled to the
// size it is drawn at is only moved, which copies it rather than filtering it once more.
QTransform pictureTransform(const QTransform& stored, QSize storedSize, QSize pictureSize) {
    if (storedSize == pictureSize || storedSize.isEmpty() || pictureSize.isEmpty()) return stored;
    QTransform scaled = QTransform::fromScale(double(storedSize.width()) / pictureSize.width(),
                                              double(storedSize.height()) / pictureSize.height()) *
                        stored;
    bool unscaled =
        scaled.type() <= QTransform::TxScale && std::abs(scaled.m11() - 1) < 1e-9 && std::abs(scaled.m22() - 1) < 1e-9;
    return unscaled ? QTransform::fromTranslate(scaled.dx(), scaled.dy()) : scaled;
}

QImage plainFrame(const PlainVideoLayer& layer, const VideoExportFrames::Sources& sources, QImage frame) {
    const Platform::VideoFrameSource::Frame* picture = nullptr;
    for (const auto& source : sources.frames)
        if (source.trackID == layer.trackID && !source.image.isNull()) picture = &source;
    QTransform transform =
        picture ? pictureTransform(layer.transform, picture->storedSize, picture->image.size()) : layer.transform;
    bool covered = picture && coversFrame(transform, picture->image.size(), frame.size());
    if (!covered) frame.fill(Qt::black);
    if (!picture) return frame;
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture replaces what a pooled frame held before rather than blending with it.
    if (covered) painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setTransform(transform);
    painter.drawImage(0, 0, picture->image);
    return frame;
}

// The stored size of the pictures a composition track plays, from its first piece of media.
QSize storedSizeOf(const Platform::Composition& composition, int32_t trackID) {
    for (const Platform::CompositionTrack* track : composition.tracks(Platform::AssetTrack::Kind::video)) {
        if (track->trackID() != trackID) continue;
        for (const auto& segment : track->segments()) {
            const Platform::AssetTrack* source =
                segment.isEmpty() ? nullptr : segment.asset->track(segment.sourceTrackID);
            if (source)
                return {int(std::lround(source->naturalSize.width)), int(std::lround(source->naturalSize.height))};
        }
    }
    return {};
}

// Where the plain layer only scales and moves the picture, the size it draws the whole stored picture at.
QSize plainDrawnSize(const PlainVideoLayer& layer, QSize storedSize) {
    const QTransform& t = layer.transform;
    if (storedSize.isEmpty() || t.type() > QTransform::TxScale || !(t.m11() > 0) || !(t.m22() > 0)) return {};
    double width = storedSize.width() * t.m11(), height = storedSize.height() * t.m22();
    if (!(width >= 1 && height >= 1)) return {};
    return {int(std::lround(width)), int(std::lround(height))};
}

// Whether every frame is its source's picture as it is: drawn at its own size at the origin, with nothing over it.
bool showsSourceUnchanged(const RenderContext& context) {
    return context.plainLayer && context.plainLayer->transform.isIdentity() && !context.overlay;
}

} // namespace

VideoExportFrames::VideoExportFrames(const RenderContext& context, Platform::VideoTrackDecoder::Pictures pictures)
    : context_(context), showsSourceUnchanged_(pictures == Platform::VideoTrackDecoder::Pictures::yuvWherePossible &&
                                               showsSourceUnchanged(context)),
      drawsInYuv_(pictures == Platform::VideoTrackDecoder::Pictures::yuvWherePossible && !context.plainLayer &&
                  !context.overlay),
      source_(context.asset, showsSourceUnchanged_ ? pictures : Platform::VideoTrackDecoder::Pictures::bgra), pool_(2) {
    if (context.plainLayer)
        if (QSize drawn = plainDrawnSize(*context.plainLayer, storedSizeOf(context.asset, context.plainLayer->trackID));
            !drawn.isEmpty())
            plainDrawnSizes_[context.plainLayer->trackID] = drawn;
}

VideoExportFrames::~VideoExportFrames() = default;

VideoExportFrames::Sources VideoExportFrames::sourcesAt(Platform::MediaTime time) {
    return {time, source_.framesAt(time, drawnSizes(time), yuvTrackAt(time))};
}

int VideoExportFrames::yuvTrackAt(Platform::MediaTime time) {
    if (!drawsInYuv_) return 0;
    auto instruction = context_.videoComposition.instruction(time);
    auto* styled = dynamic_cast<const VideoBackgroundCompositionInstruction*>(instruction.get());
    if (!styled) return 0;
    auto found = instructionDrawsInYuv_.find(styled);
    if (found == instructionDrawsInYuv_.end())
        found = instructionDrawsInYuv_.emplace(styled, VideoFrameComposer::drawsInYuv(*styled)).first;
    return found->second ? styled->fields().sourceTrackID : 0;
}

const Platform::VideoFrameSource::DrawnSizes& VideoExportFrames::drawnSizes(Platform::MediaTime time) {
    if (context_.plainLayer) return plainDrawnSizes_;
    auto instruction = context_.videoComposition.instruction(time);
    auto* styled = dynamic_cast<const VideoBackgroundCompositionInstruction*>(instruction.get());
    if (!styled) return noDrawnSizes_;
    auto found = styledDrawnSizes_.find(styled);
    if (found != styledDrawnSizes_.end()) return found->second;
    // Each look the instruction may draw the screen with; the first to name a track sizes it.
    Platform::VideoFrameSource::DrawnSizes sizes;
    std::vector<const VideoBackgroundCompositionInstruction*> looks{styled};
    for (const auto& [key, look] : styled->sourceInstructions)
        if (look) looks.push_back(look.get());
    for (const auto* look : looks)
        if (QSize drawn = VideoFrameBackdrop::pictureSizeDrawn(look->fields()); !drawn.isEmpty())
            sizes.try_emplace(look->fields().sourceTrackID, drawn);
    return styledDrawnSizes_.emplace(styled, std::move(sizes)).first->second;
}

QImage VideoExportFrames::compose(const Sources& sources, VideoBackgroundCompositor* compositor) const {
    QSize size = renderPixels(context_.outputSize);
    QImage frame;
    if (context_.plainLayer) {
        frame = pool_.take(size, QImage::Format_RGB32);
        if (frame.isNull()) throw std::bad_alloc();
        frame = plainFrame(*context_.plainLayer, sources, std::move(frame));
    } else {
        VideoCompositionRequest request;
        request.instruction = context_.videoComposition.instruction(sources.time);
        if (!request.instruction) throw VideoCompositorError(VideoCompositorError::Kind::missingInstruction);
        for (const auto& source : sources.frames) request.sourceFrames[source.trackID] = source.image;
        request.compositionTime = sources.time.seconds();
        request.newOutputBuffer = [this](QSize wanted) {
            return pool_.take(wanted, VideoBackgroundCompositor::outputPixelFormat);
        };
        if (!compositor) compositor = context_.videoComposition.compositor.get();
        frame = compositor->startRequest(request);
    }
    if (context_.overlay) context_.overlay->draw(frame, sources.time.seconds());
    return frame;
}

Platform::YuvPicture VideoExportFrames::composedPicture(const Sources& sources,
                                                        VideoBackgroundCompositor* compositor) const {
    if (!drawsInYuv_) return {};
    VideoCompositionRequest request;
    for (const auto& source : sources.frames) {
        if (!source.yuv.isNull())
            request.sourcePictures[source.trackID] = source.yuv;
        else if (!source.image.isNull()) // a facecam, laid over the picture in BGRA
            request.sourceFrames[source.trackID] = source.image;
    }
    if (request.sourcePictures.empty()) return {};
    request.instruction = context_.videoComposition.instruction(sources.time);
    if (!request.instruction) throw VideoCompositorError(VideoCompositorError::Kind::missingInstruction);
    request.compositionTime = sources.time.seconds();
    request.newOutputPicture = [this](QSize wanted) { return yuvPool_.take(wanted.width(), wanted.height()); };
    if (!compositor) compositor = context_.videoComposition.compositor.get();
    return compositor->startYuvRequest(request);
}

Platform::YuvPicture VideoExportFrames::unchangedPicture(const Sources& sources) const {
    if (!showsSourceUnchanged_) return {};
    QSize size = renderPixels(context_.outputSize);
    for (const auto& source : sources.frames)
        if (source.trackID == context_.plainLayer->trackID && source.yuv.width() == size.width() &&
            source.yuv.height() == size.height())
            return source.yuv;
    return {};
}

void VideoExportFrames::keepOutputFrames(std::size_t count) { pool_.keep(count); }

std::size_t VideoExportFrames::outputFrameBytes() const {
    QSize size = renderPixels(context_.outputSize);
    return std::size_t(std::max(size.width(), 1)) * std::size_t(std::max(size.height(), 1)) * 4;
}

std::size_t VideoExportFrames::sourceFrameBytes() const {
    std::size_t total = 0;
    for (const Platform::CompositionTrack* track : context_.asset.tracks(Platform::AssetTrack::Kind::video)) {
        std::size_t largest = 0;
        for (const auto& segment : track->segments()) {
            const Platform::AssetTrack* source =
                segment.isEmpty() ? nullptr : segment.asset->track(segment.sourceTrackID);
            if (source)
                largest = std::max(largest, std::size_t(std::max(source->naturalSize.width, 0.0)) *
                                                std::size_t(std::max(source->naturalSize.height, 0.0)) * 4);
        }
        total += largest;
    }
    return std::max<std::size_t>(total, 1);
}

} // namespace Editor::VideoExportRenderer
