#include "Editor/Media/VideoExportRendererEditedAsset.h"

#include "Editor/Media/SegmentPlacement.h"
#include "Editor/Media/VideoExportRendererError.h"

#include <algorithm>
#include <cmath>

namespace Editor::VideoExportRenderer {

using Platform::AssetTrack;

std::optional<FacecamSource> facecamSource(const std::optional<std::filesystem::path>& url) {
    if (!url) return std::nullopt;
    auto asset = Platform::Asset::open(*url);
    const AssetTrack* track = asset->firstTrack(AssetTrack::Kind::video);
    if (!track) return std::nullopt;
    return FacecamSource{asset, *track};
}

FacecamComposition insertFacecamTrack(Platform::Composition& composition, const std::optional<FacecamSource>& facecam,
                                      std::optional<std::int64_t> facecamOffsetMs, const TimelineExportEditPlan& plan) {
    if (!facecam) return {};
    const AssetTrack& source = facecam->track;
    Rect upright = source.preferredTransform.apply(Rect{0, 0, source.naturalSize.width, source.naturalSize.height});
    double offset = facecamOffsetMs ? double(*facecamOffsetMs) / 1000 : 0;
    Platform::CompositionTrack& track = composition.addMutableTrack(AssetTrack::Kind::video);
    track.preferredTransform = source.preferredTransform;
    for (const auto& segment : plan.segments)
        placeSegment(track, facecam->asset, source.trackID, source.timeRange, segment, offset);
    return {track.trackID(), source.preferredTransform,
            Size{std::max(std::abs(upright.width), 2.0), std::max(std::abs(upright.height), 2.0)}};
}

EditedAsset makeEditedAsset(const std::shared_ptr<const Platform::Asset>& recording, double sourceDuration,
                            const TimelineEditSnapshot& edits, const std::optional<std::filesystem::path>& facecamURL,
                            std::optional<std::int64_t> facecamOffsetMs) {
    EditedAsset result;
    result.recording = recording;
    result.plan = TimelineExportEditPlan::build(sourceDuration, edits);
    // Edits that cut away every clip leave nothing to play: that is no reason to export the whole recording.
    bool usableDuration = std::isfinite(sourceDuration) && sourceDuration > 0;
    if (usableDuration && result.plan.segments.empty())
        throw VideoExportRendererError(VideoExportRendererError::Kind::emptyTimeline);
    auto facecam = facecamSource(facecamURL);
    if (!edits.changesPlayback(sourceDuration) && !facecam) {
        result.duration = sourceDuration;
        return result;
    }
    if (result.plan.segments.empty()) throw VideoExportRendererError(VideoExportRendererError::Kind::emptyTimeline);
    Platform::Composition composition;
    for (AssetTrack::Kind kind : {AssetTrack::Kind::video, AssetTrack::Kind::audio}) {
        for (const AssetTrack& source : recording->tracks(kind)) {
            Platform::CompositionTrack& track = composition.addMutableTrack(kind);
            if (kind == AssetTrack::Kind::video && !result.videoTrackID) result.videoTrackID = track.trackID();
            for (const auto& segment : result.plan.segments)
                if (placeSegment(track, recording, source.trackID, source.timeRange, segment))
                    track.preferredTransform = source.preferredTransform;
        }
    }
    FacecamComposition placed = insertFacecamTrack(composition, facecam, facecamOffsetMs, result.plan);
    result.facecamVideoTrackID = placed.trackID;
    result.facecamPreferredTransform = placed.preferredTransform;
    result.facecamNormalizedSize = placed.normalizedSize;
    result.duration = result.plan.outputDuration;
    result.composition = std::move(composition);
    return result;
}

} // namespace Editor::VideoExportRenderer
