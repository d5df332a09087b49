#pragma once

// The edited recording as one composition that plays the edited output from time zero, and the facecam track laid
// along an edit plan; shared by the single-source export, the preview and the multi-source build.
//
// Every function here blocks on opening media files (through Platform::Asset): call them off the main thread. They
// keep no state.

#include "Editor/Foundation/Geometry.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"
#include "Platform/media/composition/Asset.h"
#include "Platform/media/composition/Composition.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace Editor::VideoExportRenderer {

struct FacecamSource {
    std::shared_ptr<const Platform::Asset> asset;
    Platform::AssetTrack track; // the movie's first video track
};

struct FacecamComposition {
    // The id of the facecam track in the composition it was added to; none when there is no facecam.
    std::optional<int> trackID;
    Platform::AffineTransform preferredTransform;
    // The upright facecam size, each side at least 2; 0 × 0 without a facecam.
    Size normalizedSize;
};

struct EditedAsset {
    // The composition, or none when nothing needs composing and `recording` plays as it is.
    std::optional<Platform::Composition> composition;
    std::shared_ptr<const Platform::Asset> recording;
    std::optional<int> videoTrackID; // the composition's first video track
    std::optional<int> facecamVideoTrackID;
    Platform::AffineTransform facecamPreferredTransform;
    Size facecamNormalizedSize;
    double duration = 0; // seconds
    TimelineExportEditPlan plan;
};

// The facecam movie at `url` and its first video track; none without a URL or without a video track. Throws
// Platform::MediaError when the movie cannot be opened.
std::optional<FacecamSource> facecamSource(const std::optional<std::filesystem::path>& url);

// Adds one video track to `composition` and lays the facecam along the plan, `facecamOffsetMs` later than the
// recording (recording time t shows facecam time t − offset; facecam time before 0 is cut). Adds nothing without a
// facecam. Throws Platform::MediaError when an insertion is refused.
FacecamComposition insertFacecamTrack(Platform::Composition& composition, const std::optional<FacecamSource>& facecam,
                                      std::optional<std::int64_t> facecamOffsetMs, const TimelineExportEditPlan& plan);

// The recording cut and sped up along the plan of `edits`, with the facecam: the recording's video tracks, then
// its audio tracks, then the facecam track. An unedited timeline without a facecam gives the recording itself.
// Throws VideoExportRendererError (emptyTimeline) when the edits leave nothing, Platform::MediaError when a file
// cannot be opened or an insertion is refused.
EditedAsset makeEditedAsset(const std::shared_ptr<const Platform::Asset>& recording, double sourceDuration,
                            const TimelineEditSnapshot& edits, const std::optional<std::filesystem::path>& facecamURL,
                            std::optional<std::int64_t> facecamOffsetMs);

} // namespace Editor::VideoExportRenderer
