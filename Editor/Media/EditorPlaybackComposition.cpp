#include "Editor/Media/EditorPlaybackComposition.h"

#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"
#include "Editor/Compositor/VideoBackgroundCompositor.h"
#include "Editor/Compositor/VideoExportRendererSizing.h"
#include "Editor/Look/VideoCropSelection.h"
#include "Editor/Media/CompositedFrameProducer.h"
#include "Editor/Media/MultiSourceCompositionBuilt.h"
#include "Editor/Media/SegmentPlacement.h"
#include "Editor/Media/SourceGeometry.h"
#include "Editor/Media/VideoExportRendererEditedAsset.h"
#include "Platform/foundation/Async.h"

#include <algorithm>
#include <cmath>

namespace Editor::EditorPlaybackComposition {

namespace fs = std::filesystem;
using Platform::AssetTrack;
using Platform::MediaTime;

namespace {

constexpr double shortestInstruction = 0.001;

bool isWholeFrame(const std::optional<VideoCropSelection>& crop) { return !crop || crop->coversWholeFrame(); }

bool isPlainStyling(const VideoBackgroundStyling& styling) {
    return std::holds_alternative<BackgroundStyle::Transparent>(styling.background.value) &&
           styling.paddingRatio == 0 && styling.borderRadiusRatio == 0 && styling.shadowIntensity == 0 &&
           styling.backgroundBlurRatio == 0 && !(styling.inset.amountRatio > 0);
}

// The recording's video track drawn by the instruction, as laid into the composition.
struct KeptVideo {
    int compositionTrackID = 0;
    AssetTrack source;
};

std::optional<KeptVideo> layRecording(Platform::Composition& composition,
                                      const std::shared_ptr<const Platform::Asset>& recording,
                                      const TimelineExportEditPlan& plan, bool includeAudio) {
    std::optional<KeptVideo> kept;
    std::vector<AssetTrack::Kind> kinds{AssetTrack::Kind::video};
    if (includeAudio) kinds.push_back(AssetTrack::Kind::audio);
    for (AssetTrack::Kind kind : kinds) {
        for (const AssetTrack& source : recording->tracks(kind)) {
            Platform::CompositionTrack& track = composition.addMutableTrack(kind);
            for (const auto& segment : plan.segments)
                if (placeSegment(track, recording, source.trackID, source.timeRange, segment) &&
                    kind == AssetTrack::Kind::video)
                    track.preferredTransform = source.preferredTransform;
            if (kind == AssetTrack::Kind::video && !kept) kept = KeptVideo{track.trackID(), source};
        }
    }
    return kept;
}

VideoComposition compositorFor(const KeptVideo& kept, const VideoExportRenderer::FacecamComposition& facecam,
                               std::optional<CursorTelemetryTrack> cursorTrack, const TimelineEditSnapshot& edits,
                               const TimelineExportEditPlan& plan, const VideoExportOptions& options) {
    const AssetTrack& source = kept.source;
    Size normalized = SourceGeometry::normalizedSize(source.naturalSize, source.preferredTransform);
    Rect crop = VideoExportRenderer::normalizedCropRect(
        options.cropSelection, SourceGeometry::sourceSize(source.naturalSize, source.preferredTransform));

    VideoBackgroundCompositionInstruction::Fields fields;
    fields.timeRange = {
        MediaTime::zero(),
        MediaTime::makeWithSeconds(std::max(plan.outputDuration, shortestInstruction), compositionTimescale)};
    fields.requiredSourceTrackIDs = std::vector<int32_t>{kept.compositionTrackID};
    if (facecam.trackID) fields.requiredSourceTrackIDs->push_back(*facecam.trackID);
    fields.sourceTrackID = kept.compositionTrackID;
    fields.facecamTrackID = facecam.trackID;
    fields.styling = options.styling;
    fields.preferredTransform = SourceGeometry::normalizedTransform(source.naturalSize, source.preferredTransform);
    fields.normalizedSize = normalized;
    fields.facecamPreferredTransform = SourceGeometry::toQTransform(facecam.preferredTransform);
    fields.facecamNormalizedSize = facecam.normalizedSize;
    fields.cropRect = VideoCropSelection::clampedPixelRect(crop, normalized);
    fields.renderSize = VideoExportRenderer::resolvedOutputSize(crop.size(), options);
    fields.edits = edits;
    fields.editPlan = plan;
    fields.cursorTrack = std::move(cursorTrack);
    fields.cursorSettings = options.cursorOverlay.clamped();
    if (options.facecamFallbackSettings) fields.facecamFallbackSettings = options.facecamFallbackSettings->clamped();

    VideoComposition video;
    video.compositor = std::make_shared<VideoBackgroundCompositor>();
    video.renderSize = fields.renderSize;
    double rate = source.nominalFrameRate;
    video.frameDuration =
        MediaTime::makeWithSeconds(1 / std::max(std::isfinite(rate) ? rate : 0, 1.0), compositionTimescale);
    video.instructions = {std::make_shared<const VideoBackgroundCompositionInstruction>(std::move(fields))};
    return video;
}

} // namespace

BuildKind buildKind(const TimelineEditSnapshot& edits) {
    return MultiSourceComposition::isNeeded(edits) ? BuildKind::multiSource : BuildKind::oneSource;
}

bool drawsPointer(const VideoExportOptions& options, const std::optional<CursorTelemetryTrack>& cursorTrack) {
    return options.cursorOverlay.isVisible && cursorTrack && !cursorTrack->samples().empty();
}

bool isPlainLook(const VideoExportOptions& options, const TimelineEditSnapshot& edits,
                 const std::optional<CursorTelemetryTrack>& cursorTrack, bool hasFacecam) {
    return isPlainStyling(options.styling) && edits.zoomRegions.empty() && !drawsPointer(options, cursorTrack) &&
           isWholeFrame(options.cropSelection) && !hasFacecam;
}

Composed composeOneSource(const fs::path& sourceURL, double sourceDuration, const TimelineEditSnapshot& edits,
                          const VideoExportOptions& options, bool includeAudio) {
    Composed composed;
    auto plan = TimelineExportEditPlan::build(sourceDuration, edits);
    composed.outputDuration = plan.outputDuration;
    auto recording = Platform::Asset::open(sourceURL);
    auto kept = layRecording(composed.composition, recording, plan, includeAudio);
    auto facecam = VideoExportRenderer::insertFacecamTrack(composed.composition,
                                                           VideoExportRenderer::facecamSource(options.facecamVideoURL),
                                                           options.facecamOffsetMs, plan);
    if (!kept) return composed;
    auto cursorTrack = MultiSourceComposition::readCursorTrack(
        options.cursorTelemetryURL, kept->source.timeRange.end().seconds(), options.cursorTelemetry);
    if (isPlainLook(options, edits, cursorTrack, facecam.trackID.has_value())) return composed;
    composed.videoComposition = compositorFor(*kept, facecam, std::move(cursorTrack), edits, plan, options);
    return composed;
}

Composed compose(const fs::path& sourceURL, double sourceDuration, const TimelineEditSnapshot& edits,
                 const VideoExportOptions& options, bool includeAudio) {
    if (buildKind(edits) == BuildKind::oneSource)
        return composeOneSource(sourceURL, sourceDuration, edits, options, includeAudio);
    auto built =
        MultiSourceComposition::build(sourceURL, sourceDuration, edits, options, includeAudio, std::nullopt, false);
    return {std::move(built.composition), std::move(built.videoComposition), std::move(built.audioMix),
            built.plan.outputDuration};
}

Result playerItem(Composed composed) {
    Platform::PlayerItem item(composed.composition, std::move(composed.audioMix));
    item.duration = MediaTime::makeWithSeconds(composed.outputDuration, compositionTimescale);
    item.audioTimePitchAlgorithm = Platform::PlayerItem::AudioTimePitchAlgorithm::spectral;
    if (composed.videoComposition) {
        item.frameDuration = composed.videoComposition->frameDuration;
        item.videoFrames = CompositedFrameProducer::factory(composed.composition, *composed.videoComposition);
    }
    return {std::move(item), std::move(composed.composition), std::move(composed.videoComposition),
            composed.outputDuration};
}

QCoro::Task<Result> make(fs::path sourceURL, double sourceDuration, TimelineEditSnapshot edits,
                         VideoExportOptions options, bool includeAudio) {
    // The item is made in the pool too: it copies the composition, whose tracks hold a segment per piece of the
    // plan, and a crafted plan's copy would hold the main thread for as long as it takes.
    auto job = [sourceURL, sourceDuration, edits, options, includeAudio] {
        return playerItem(compose(sourceURL, sourceDuration, edits, options, includeAudio));
    };
    co_return co_await Platform::runInPool(std::move(job));
}

} // namespace Editor::EditorPlaybackComposition
