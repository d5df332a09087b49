#include "Editor/Compositor/VideoBackgroundCompositor.h"

#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"
#include "Editor/Compositor/VideoFrameComposer.h"
#include "Editor/Compositor/VideoFrameLayout.h"

#include <QColorSpace>
#include <QPainter>

namespace Editor {
namespace {

using Kind = VideoCompositorError::Kind;

const QImage* frameOf(const VideoCompositionRequest& request, int32_t trackID) {
    auto found = request.sourceFrames.find(trackID);
    if (found == request.sourceFrames.end() || found->second.isNull()) return nullptr;
    return &found->second;
}

const Platform::DecodedPicture* decodedOf(const VideoCompositionRequest& request, int32_t trackID) {
    auto found = request.decodedFrames.find(trackID);
    if (found == request.decodedFrames.end() || found->second.isNull()) return nullptr;
    return &found->second;
}

// A decoded picture as a BGRA frame of its own size, for the drawings that take one.
QImage imageOf(const Platform::DecodedPicture& picture) {
    QImage image(picture.size(), QImage::Format_RGB32);
    if (image.isNull()) throw VideoCompositorError(Kind::renderFailed);
    std::vector<unsigned char> unused;
    picture.drawBgra(QRect(QPoint(0, 0), picture.size()), image.bits(), int(image.bytesPerLine()), picture.size(),
                     unused);
    return image;
}

} // namespace

VideoBackgroundCompositor::VideoBackgroundCompositor()
    : composer_(std::make_unique<VideoFrameComposer>()),
      renderingQueue_(std::make_unique<Platform::SerialQueue>("pallimor.video.compositor")) {}

// The queue goes first: it finishes the frames already submitted while the composer still exists.
VideoBackgroundCompositor::~VideoBackgroundCompositor() { renderingQueue_.reset(); }

QImage VideoBackgroundCompositor::startRequest(const VideoCompositionRequest& request) {
    return renderingQueue_->sync([this, &request] { return composeFrame(request); });
}

Platform::YuvPicture VideoBackgroundCompositor::startYuvRequest(const VideoCompositionRequest& request) {
    return renderingQueue_->sync([this, &request] { return composeYuvFrame(request); });
}

void VideoBackgroundCompositor::cancelAllPendingVideoCompositionRequests() {
    if (renderingQueue_->isCurrent()) return;
    renderingQueue_->sync([] {});
}

QImage VideoBackgroundCompositor::composeFrame(const VideoCompositionRequest& request) {
    auto* instruction = dynamic_cast<const VideoBackgroundCompositionInstruction*>(request.instruction.get());
    if (!instruction) throw VideoCompositorError(Kind::missingInstruction);
    double seconds = request.compositionTime;
    const VideoBackgroundCompositionInstruction* drawing = nullptr;
    const QImage* source = nullptr;
    const Platform::DecodedPicture* decoded = nullptr;
    for (auto* candidate : instruction->candidates(seconds)) {
        int32_t track = candidate->fields().sourceTrackID;
        source = frameOf(request, track);
        decoded = source ? nullptr : decodedOf(request, track);
        if (source || decoded) {
            drawing = candidate;
            break;
        }
    }
    if (!drawing) throw VideoCompositorError(Kind::missingSourceFrame);
    const QImage* facecam =
        drawing->fields().facecamTrackID ? frameOf(request, *drawing->fields().facecamTrackID) : nullptr;

    QSize outputSize = renderPixels(instruction->fields().renderSize);
    QSize drawingSize = renderPixels(drawing->fields().renderSize);
    if (decoded && drawingSize == outputSize && VideoFrameComposer::drawsDecoded(*drawing))
        return composer_->composeDecoded(*decoded, facecam, *drawing, seconds);
    QImage converted = decoded ? imageOf(*decoded) : QImage();
    if (decoded) source = &converted;

    QImage buffer = request.newOutputBuffer ? request.newOutputBuffer(outputSize) : QImage();
    if (buffer.isNull() || buffer.size() != outputSize || buffer.format() != outputPixelFormat)
        throw VideoCompositorError(Kind::renderBufferUnavailable);
    if (drawingSize == outputSize) {
        composer_->compose(buffer, *source, facecam, *drawing, seconds);
    } else {
        // A source instruction of another size is drawn at its own size into the request's frame.
        QImage frame(drawingSize, outputPixelFormat);
        composer_->compose(frame, *source, facecam, *drawing, seconds);
        buffer.fill(Qt::transparent);
        QPainter painter(&buffer);
        painter.drawImage(0, 0, frame);
    }
    buffer.setColorSpace(QColorSpace::SRgb);
    return buffer;
}

Platform::YuvPicture VideoBackgroundCompositor::composeYuvFrame(const VideoCompositionRequest& request) {
    auto* instruction = dynamic_cast<const VideoBackgroundCompositionInstruction*>(request.instruction.get());
    if (!instruction) throw VideoCompositorError(Kind::missingInstruction);
    auto source = request.sourcePictures.find(instruction->fields().sourceTrackID);
    if (source == request.sourcePictures.end() || source->second.isNull())
        throw VideoCompositorError(Kind::missingSourceFrame);
    QSize outputSize = renderPixels(instruction->fields().renderSize);
    Platform::YuvPicture output =
        request.newOutputPicture ? request.newOutputPicture(outputSize) : Platform::YuvPicture();
    if (output.isNull() || output.width() != outputSize.width() || output.height() != outputSize.height())
        throw VideoCompositorError(Kind::renderBufferUnavailable);
    const auto& facecamTrack = instruction->fields().facecamTrackID;
    const QImage* facecam = facecamTrack ? frameOf(request, *facecamTrack) : nullptr;
    composer_->composeYuv(output, source->second, facecam, *instruction, request.compositionTime);
    return output;
}

} // namespace Editor
