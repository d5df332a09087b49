#include "Editor/Media/VideoCompositionFrames.h"

#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"
#include "Editor/Compositor/VideoBackgroundCompositor.h"
#include "Editor/Compositor/VideoCompositorError.h"
#include "Editor/Compositor/VideoFrameComposer.h"
#include "Editor/Compositor/VideoFrameLayout.h"
#include "Platform/media/composition/VideoFrameSource.h"
#include "Platform/media/pictures/FittedPictureSize.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace Editor {
namespace {

using StyledInstruction = std::shared_ptr<const VideoBackgroundCompositionInstruction>;

// Beyond a quarter, a whole-factor shrink lands too far below the area it is shown in.
constexpr int largestShrink = 4;

// How far an edge of the look's own picture rectangle may lie from the whole pixels the preview fixes it on: the
// picture then lands a fraction of a pixel from where the look places it, and shrinks by a whole factor instead of
// by that fraction more. Each edge is placed within a pixel of where the frame scaled down has it.
constexpr double landingSlack = 0.45;

// How far, root mean square, the picture's content moves along one axis when its edges `from` and `to` move to
// `fixedFrom` and `fixedTo`: the move grows linearly from one edge's to the other's.
double displacement(double from, double to, double fixedFrom, double fixedTo) {
    double a = fixedFrom - from, b = fixedTo - to;
    return std::sqrt((a * a + a * b + b * b) / 3);
}

// `styled` laid out for a frame of about `frame` on which its picture lands on `picture` whole pixels, centred where
// the look places it: the size within two pixels of `frame` whose own picture rectangle has its edges nearest to
// those pixels' edges, within `landingSlack`; null when none comes that close.
StyledInstruction laidOutFor(const VideoBackgroundCompositionInstruction& styled, QSize frame, QSize picture) {
    // Only the look, the crop and the sizes lay a frame out: the sizes are tried on those alone, since a whole
    // instruction carries the pointer's track and the edits.
    VideoBackgroundCompositionInstruction::Fields probe;
    probe.styling = styled.fields().styling;
    probe.cropRect = styled.fields().cropRect;
    probe.normalizedSize = styled.fields().normalizedSize;
    probe.picturePixels = picture;
    std::optional<Size> closest;
    double closestMiss = landingSlack;
    for (int reach = 0; reach <= 4; ++reach)
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy) {
                if (std::abs(dx) + std::abs(dy) != reach) continue;
                probe.renderSize = Size{double(frame.width() + dx), double(frame.height() + dy)};
                if (!(probe.renderSize.width >= 2 && probe.renderSize.height >= 2)) continue;
                VideoFrameLayout layout = VideoFrameLayout::make(probe);
                const Rect& lands = layout.imageRect;
                const QRect& fixed = layout.imagePixels;
                double miss = std::max(displacement(lands.minX(), lands.maxX(), fixed.left(), fixed.right() + 1),
                                       displacement(lands.minY(), lands.maxY(), fixed.top(), fixed.bottom() + 1));
                // Nearer by a hair is not worth a frame further from the size asked for.
                if (!(miss < closestMiss - 1e-3)) continue;
                closest = probe.renderSize;
                closestMiss = miss;
            }
    return closest ? styled.resized(*closest, picture) : nullptr;
}

// The instruction laid out for the size the preview composes at: the smallest frame, no smaller than `target`,
// on which the screen's stored picture, shrunk by a whole factor (1, 2, 3 or 4), lands pixel for pixel, so that
// scaling it costs least (a half or a quarter costs next to nothing, and nothing at all is scaled at a factor of 1).
// Null when none does: a picture stored smaller than it is drawn, one drawn turned or cropped, one that does not
// shrink to whole pixels.
StyledInstruction previewLayout(const VideoBackgroundCompositionInstruction& styled, QSize stored, QSize target) {
    const auto& fields = styled.fields();
    if (!VideoFrameComposer::drawsDecoded(styled) || stored.isEmpty()) return nullptr;
    VideoFrameLayout layout = VideoFrameLayout::make(fields);
    QSize drawn = layout.imagePixels.size();
    const Size& normalized = fields.normalizedSize;
    if (drawn.isEmpty() || layout.frameSize.isEmpty() || !(normalized.width > 0) || !(normalized.height > 0))
        return nullptr;
    // The crop in the stored picture's own pixels.
    double cropWidth = layout.crop.width * stored.width() / normalized.width;
    double cropHeight = layout.crop.height * stored.height() / normalized.height;
    for (int shrink = largestShrink; shrink >= 1; --shrink) {
        double width = cropWidth / shrink, height = cropHeight / shrink;
        QSize picture(int(std::lround(width)), int(std::lround(height)));
        if (picture.isEmpty() || std::abs(width - picture.width()) > 1e-6 || std::abs(height - picture.height()) > 1e-6)
            continue;
        double scale = double(picture.width()) / drawn.width();
        QSize frame(int(std::lround(layout.frameSize.width() * scale)),
                    int(std::lround(layout.frameSize.height() * scale)));
        if (frame.width() < target.width() || frame.height() < target.height()) continue;
        if (StyledInstruction laidOut = laidOutFor(styled, frame, picture)) return laidOut;
    }
    return nullptr;
}

} // namespace

VideoCompositionFrames::VideoCompositionFrames(Platform::Composition composition, VideoComposition videoComposition,
                                               Platform::VideoTrackDecoder::Reach reach)
    : videoComposition_(std::move(videoComposition)),
      frames_(std::make_unique<Platform::VideoFrameSource>(std::move(composition),
                                                           Platform::VideoTrackDecoder::Pictures::bgra, reach)) {
    if (!videoComposition_.compositor) videoComposition_.compositor = std::make_shared<VideoBackgroundCompositor>();
}

VideoCompositionFrames::~VideoCompositionFrames() = default;

VideoCompositionRequest VideoCompositionFrames::request(Platform::MediaTime time) const {
    auto instruction = videoComposition_.instruction(time);
    if (!instruction) throw VideoCompositorError(VideoCompositorError::Kind::missingInstruction);
    VideoCompositionRequest request;
    request.instruction = std::move(instruction);
    request.compositionTime = time.seconds();
    request.newOutputBuffer = [](QSize size) { return QImage(size, VideoBackgroundCompositor::outputPixelFormat); };
    return request;
}

QImage VideoCompositionFrames::frameAt(Platform::MediaTime time) {
    VideoCompositionRequest request = this->request(time);
    for (auto& frame : frames_->framesAt(time)) request.sourceFrames[frame.trackID] = std::move(frame.image);
    return videoComposition_.compositor->startRequest(request);
}

QImage VideoCompositionFrames::previewAt(Platform::MediaTime time, QSize area, const std::stop_token& stop) {
    VideoCompositionRequest request = this->request(time);
    // The screen the frame is most likely drawn from comes as decoded; any other track (a facecam) as BGRA.
    auto* styled = dynamic_cast<const VideoBackgroundCompositionInstruction*>(request.instruction.get());
    int screenTrack = 0;
    if (styled)
        if (auto candidates = styled->candidates(request.compositionTime);
            !candidates.empty() && VideoFrameComposer::drawsDecoded(*candidates.front()))
            screenTrack = candidates.front()->fields().sourceTrackID;
    QSize stored;
    for (auto& frame :
         frames_->framesAt(time, {}, screenTrack, Platform::VideoTrackDecoder::Pictures::decodedWherePossible, stop)) {
        if (frame.trackID == screenTrack) stored = frame.storedSize;
        if (!frame.decoded.isNull())
            request.decodedFrames[frame.trackID] = std::move(frame.decoded);
        else
            request.sourceFrames[frame.trackID] = std::move(frame.image);
    }
    if (styled && !stored.isEmpty()) request.instruction = previewInstruction(request.instruction, stored, area);
    return videoComposition_.compositor->startRequest(request);
}

std::shared_ptr<const VideoCompositionInstruction>
VideoCompositionFrames::previewInstruction(const std::shared_ptr<const VideoCompositionInstruction>& instruction,
                                           QSize stored, QSize area) {
    if (area != previewArea_ || stored != previewStored_) {
        previewInstructions_.clear();
        previewArea_ = area;
        previewStored_ = stored;
    }
    auto found = previewInstructions_.find(instruction.get());
    if (found != previewInstructions_.end()) return found->second ? found->second : instruction;
    const auto& styled = static_cast<const VideoBackgroundCompositionInstruction&>(*instruction);
    QSize render = renderPixels(styled.fields().renderSize);
    QSize target = area.isEmpty() ? render : Platform::fittedPictureSize(render, area);
    StyledInstruction laidOut = previewLayout(styled, stored, target);
    previewInstructions_.emplace(instruction.get(), laidOut);
    return laidOut ? laidOut : instruction;
}

} // namespace Editor
