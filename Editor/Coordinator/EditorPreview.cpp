#include "Editor/Coordinator/EditorPreview.h"

#include "Editor/Audio/WaveformSamples.h"
#include "Editor/Coordinator/EditorError.h"
#include "Editor/Coordinator/EditorExport.h"
#include "Editor/Coordinator/EditorTimeline.h"
#include "Editor/Media/ClipThumbnails.h"
#include "Editor/Media/EditorPlaybackComposition.h"
#include "Editor/TimelineEdits/TimelineEditDriver.h"

#include <QImage>

namespace Editor {

EditorPreview::EditorPreview(const EditorTimeline& timeline, const EditorExport& pictures)
    : timeline_(timeline), pictures_(pictures) {}

QCoro::Task<EditorPlaybackComposition::Result> EditorPreview::makePlaybackItem(bool includeAudio) {
    if (!timeline_.recording()) throw EditorError::nothingLoaded();
    auto making = EditorPlaybackComposition::make(timeline_.recording()->screenVideo, timeline_.recording()->duration,
                                                  pictures_.renderEdits(), pictures_.makeVisualOptions(), includeAudio);
    co_return co_await std::move(making);
}

QCoro::Task<std::vector<double>> EditorPreview::loadWaveformSamples(std::optional<int> targetCount) {
    if (!timeline_.recording()) co_return std::vector<double>{};
    // A recording whose length is not a finite number has no count of its own: nothing to draw.
    std::optional<int> count =
        targetCount ? targetCount : WaveformSamples::bucketCount(timeline_.recording()->duration);
    if (!count || *count < 1) co_return std::vector<double>{};
    auto loading = WaveformSamples::load(timeline_.recording()->screenVideo, *count);
    std::vector<double> heights = co_await std::move(loading);
    co_return heights;
}

std::vector<double> EditorPreview::waveformHeights(const std::vector<double>& levels) {
    return WaveformSamples::heights(levels);
}

QCoro::Task<std::optional<QImage>> EditorPreview::clipThumbnail(std::optional<std::string> sourceID, double time,
                                                                double maxHeight) {
    if (!timeline_.recording()) co_return std::nullopt;
    auto movie = ClipThumbnails::movie(timeline_.recording()->screenVideo, timeline_.snapshot().sources, sourceID);
    if (!movie) co_return std::nullopt;
    auto loading = ClipThumbnails::load(*movie, time, maxHeight);
    std::optional<QImage> image = co_await std::move(loading);
    co_return image;
}

} // namespace Editor
