#include "Editor/Ported/VideoExportRenderContext.h"

#include "Editor/Media/EditedAsset.h"
#include "Editor/Media/MultiSourceComposition.h"
#include "Editor/Ported/VideoExportRendererError.h"
#include "Editor/Ported/VideoExportSizing.h"
#include "Platform/Async.h"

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
        if (source.timeRange.duration.isNumeric() && source.timeRange.duration > Platform::MediaTime::zero())
            track.insertTimeRange(source.timeRange, recording, source.trackID, source.timeRange.start);
    }
    return composition;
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

    // The build of a timeline with added sources, mixed sound or captions is not wired yet: refuse rather than
    // export a picture that leaves part of the edit out.
    if (MultiSourceComposition::isNeeded(edits)) throw VideoExportRendererError(Kind::exportSessionUnavailable);

    EditedAsset edited =
        makeEditedAsset(recording, sourceDuration, edits, options.facecamVideoURL, options.facecamOffsetMs);
    context.duration = std::max(edited.duration, 0.001);
    context.asset = edited.composition ? std::move(*edited.composition) : wholeRecording(recording);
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
