#include "Editor/Export/VideoExportRendererContext.h"

#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"
#include "Editor/Compositor/VideoBackgroundCompositor.h"
#include "Editor/Compositor/VideoExportRendererSizing.h"
#include "Editor/Media/EditorPlaybackComposition.h"
#include "Editor/Media/MultiSourceComposition.h"
#include "Editor/Media/MultiSourceCompositionBuilt.h"
#include "Editor/Media/VideoExportRendererEditedAsset.h"
#include "Editor/Media/VideoExportRendererError.h"
#include "Platform/foundation/Async.h"

#include <algorithm>
#include <cmath>

namespace Editor::VideoExportRenderer {

namespace {

using Platform::AssetTrack;
using Kind = VideoExportRendererError::Kind;

bool isPlainStyling(const VideoBackgroundStyling& styling) {
    return std::holds_alternative<BackgroundStyle::Transparent>(styling.background.value) &&
           styling.paddingRatio == 0 && styling.borderRadiusRatio == 0 && styling.shadowIntensity == 0 &&
           styling.backgroundBlurRatio == 0 && !(styling.inset.amountRatio > 0);
}

// The recording's own tracks, each whole and under its own id, for a timeline that plays it unchanged.
Platform::Composition wholeRecording(const std::shared_ptr<const Platform::Asset>& recording) {
    Platform::Composition composition;
    for (const AssetTrack& source : recording->tracks()) {
        Platform::CompositionTrack& track = composition.addMutableTrack(source.kind, source.trackID);
        track.preferredTransform = source.preferredTransform;
        // Sound stamped before the movie's start (an encoder's priming) is not played.
        Platform::MediaTime start = max(source.timeRange.start, Platform::MediaTime::zero());
        Platform::MediaTime end = source.timeRange.end();
        if (start.isNumeric() && end.isNumeric() && end > start)
            track.insertTimeRange(Platform::MediaTimeRange::fromTo(start, end), recording, source.trackID, start);
    }
    return composition;
}

QTransform toQTransform(const Platform::AffineTransform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }

// What the source's frames go through on either road: upright, starting at the origin.
struct SourceGeometry {
    Rect upright;         // the stored frame turned by the preferred transform
    QTransform toUpright; // stored pixels to upright pixels
    Rect crop;            // in upright pixels
};

void buildPlainRoad(RenderContext& context, const SourceGeometry& source, int32_t trackID,
                    const TimelineEditSnapshot& edits, const TimelineExportEditPlan& plan,
                    const std::optional<CursorTelemetryTrack>& cursorTrack, const VideoExportOptions& options) {
    double width = context.outputSize.width, height = context.outputSize.height;
    const Rect& crop = source.crop;
    double scale = std::min(width / (crop.width > 1 ? crop.width : 1), height / (crop.height > 1 ? crop.height : 1));
    QTransform placement =
        source.toUpright * QTransform::fromTranslate(-crop.x, -crop.y) * QTransform::fromScale(scale, scale) *
        QTransform::fromTranslate((width - crop.width * scale) / 2, (height - crop.height * scale) / 2);
    context.plainLayer = PlainVideoLayer{trackID, placement};
    const CursorTelemetryTrack* track = cursorTrack ? &*cursorTrack : nullptr;
    if (!needsFinalCanvasOverlayTool(edits, track, options.cursorOverlay)) return;
    auto overlay = std::make_shared<VideoExportOverlay>();
    overlay->outputSize = context.outputSize;
    overlay->duration = context.duration;
    overlay->annotations = annotationLayers(edits, plan, context.outputSize);
    overlay->canvasZoom = finalCanvasZoomAnimation(context.outputSize, edits, plan, track);
    if (!overlay->isEmpty()) context.overlay = std::move(overlay);
}

void buildStyledRoad(RenderContext& context, const SourceGeometry& source, int32_t trackID, const EditedAsset& edited,
                     const TimelineEditSnapshot& edits, std::optional<CursorTelemetryTrack> cursorTrack,
                     const VideoExportOptions& options) {
    VideoBackgroundCompositionInstruction::Fields fields;
    fields.timeRange = {Platform::MediaTime::zero(), Platform::MediaTime::makeWithSeconds(context.duration, 600)};
    fields.requiredSourceTrackIDs = std::vector<int32_t>{trackID};
    if (edited.facecamVideoTrackID) fields.requiredSourceTrackIDs->push_back(*edited.facecamVideoTrackID);
    fields.sourceTrackID = trackID;
    fields.facecamTrackID = edited.facecamVideoTrackID;
    fields.styling = options.styling;
    fields.preferredTransform = source.toUpright;
    fields.normalizedSize = {std::abs(source.upright.width), std::abs(source.upright.height)};
    fields.facecamPreferredTransform = toQTransform(edited.facecamPreferredTransform);
    fields.facecamNormalizedSize = edited.facecamNormalizedSize;
    fields.cropRect = source.crop;
    fields.renderSize = context.outputSize;
    fields.edits = edits;
    fields.editPlan = edited.plan;
    fields.cursorTrack = std::move(cursorTrack);
    fields.cursorSettings = options.cursorOverlay.clamped();
    if (options.facecamFallbackSettings) fields.facecamFallbackSettings = options.facecamFallbackSettings->clamped();
    context.videoComposition.compositor = std::make_shared<VideoBackgroundCompositor>();
    context.videoComposition.instructions = {
        std::make_shared<VideoBackgroundCompositionInstruction>(std::move(fields))};
    // The compositor draws the pointer and the zoom into every frame itself; only the texts lie over it.
    if (edits.zoomRegions.empty() && edits.annotationRegions.empty() && edits.cameraClips.empty()) return;
    auto overlay = std::make_shared<VideoExportOverlay>();
    overlay->outputSize = context.outputSize;
    overlay->duration = context.duration;
    overlay->annotations = annotationLayers(edits, edited.plan, context.outputSize);
    if (!overlay->isEmpty()) context.overlay = std::move(overlay);
}

// The timeline's own build, which opens each source's pointer track itself.
void buildMultiSourceRoad(RenderContext& context, const std::filesystem::path& sourceURL, double sourceDuration,
                          const TimelineEditSnapshot& edits, const VideoExportOptions& options) {
    // The timeline's build makes an empty timeline into an empty composition, which a preview may show; an export
    // of it would be a movie of nothing.
    if (TimelineExportEditPlan::build(sourceDuration, edits).segments.empty())
        throw VideoExportRendererError(Kind::emptyTimeline);
    auto built =
        MultiSourceComposition::build(sourceURL, sourceDuration, edits, options, true, context.frameDuration, true);
    context.asset = std::move(built.composition);
    context.videoComposition = std::move(built.videoComposition);
    if (!context.videoComposition.compositor)
        context.videoComposition.compositor = std::make_shared<VideoBackgroundCompositor>();
    context.duration = std::max(built.plan.outputDuration, 0.001);
    context.outputSize = built.renderSize;
    context.audioMix = std::move(built.audioMix);
    context.audioAssets = std::move(built.audioAssets);
}

bool isIdentityExport(const VideoExportOptions& options, const TimelineEditSnapshot& edits, const AssetTrack& track,
                      Platform::MediaTime frameDuration, Size outputSize, Rect upright) {
    double rate = track.nominalFrameRate;
    return options.format == VideoExportFormat::mp4 && isPlainStyling(options.styling) &&
           (!options.cropSelection || options.cropSelection->isPassthrough()) &&
           options.cursorOverlay == CursorOverlaySettings::hidden() && !options.facecamVideoURL && !edits.hasEdits() &&
           rate > 0 && std::abs(frameDuration.seconds() - 1 / rate) < 0.001 &&
           std::abs(outputSize.width - std::max(std::abs(upright.width), 2.0)) < 1 &&
           std::abs(outputSize.height - std::max(std::abs(upright.height), 2.0)) < 1;
}

} // namespace

RenderContext buildRenderContext(const std::filesystem::path& sourceURL, const VideoExportOptions& options,
                                 const TimelineEditSnapshot& edits) {
    auto recording = Platform::Asset::open(sourceURL);
    const AssetTrack* sourceTrack = recording->firstTrack(AssetTrack::Kind::video);
    if (!sourceTrack) throw VideoExportRendererError(Kind::missingVideoTrack);
    double sourceDuration = exportSourceDuration(recording->duration(), sourceTrack->timeRange);
    Platform::MediaTime frameLength = frameDuration(options.frameRate, *sourceTrack);
    Rect upright = sourceTrack->preferredTransform.apply(
        Rect{0, 0, sourceTrack->naturalSize.width, sourceTrack->naturalSize.height});
    Size sourceSize{std::max(std::abs(upright.width), 2.0), std::max(std::abs(upright.height), 2.0)};
    Rect crop = normalizedCropRect(options.cropSelection, sourceSize);

    RenderContext context;
    context.sourceURL = sourceURL;
    context.frameDuration = frameLength;
    context.outputSize = resolvedOutputSize(crop.size(), options);
    context.videoComposition.renderSize = context.outputSize;
    context.videoComposition.frameDuration = frameLength;

    if (MultiSourceComposition::isNeeded(edits)) {
        buildMultiSourceRoad(context, sourceURL, sourceDuration, edits, options);
        return context;
    }
    auto cursorTrack =
        MultiSourceComposition::readCursorTrack(options.cursorTelemetryURL, sourceDuration, options.cursorTelemetry);

    EditedAsset edited =
        makeEditedAsset(recording, sourceDuration, edits, options.facecamVideoURL, options.facecamOffsetMs);
    context.duration = std::max(edited.duration, 0.001);
    context.asset = edited.composition ? std::move(*edited.composition) : wholeRecording(recording);
    int32_t trackID = edited.videoTrackID ? *edited.videoTrackID : sourceTrack->trackID;
    SourceGeometry source{
        upright,
        toQTransform(sourceTrack->preferredTransform) * QTransform::fromTranslate(-upright.minX(), -upright.minY()),
        VideoCropSelection::clampedPixelRect(crop, Size{std::abs(upright.width), std::abs(upright.height)})};
    // A pointer goes through the frame compositor, as the preview draws it: the glyph, its place and the rings of its
    // clicks then come from one drawing, and the plain road only places the recording's frames.
    if (isPlainStyling(options.styling) && !edited.facecamVideoTrackID &&
        !EditorPlaybackComposition::drawsPointer(options, cursorTrack))
        buildPlainRoad(context, source, trackID, edits, edited.plan, cursorTrack, options);
    else
        buildStyledRoad(context, source, trackID, edited, edits, std::move(cursorTrack), options);
    context.isIdentity = isIdentityExport(options, edits, *sourceTrack, frameLength, context.outputSize, upright);
    return context;
}

QCoro::Task<RenderContext> makeRenderContext(std::filesystem::path sourceURL, VideoExportOptions options,
                                             TimelineEditSnapshot edits) {
    auto job = [sourceURL, options, edits] { return buildRenderContext(sourceURL, options, edits); };
    RenderContext context = co_await Platform::runInPool(std::move(job));
    co_return context;
}

} // namespace Editor::VideoExportRenderer
