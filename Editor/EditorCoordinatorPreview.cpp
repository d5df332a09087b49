#include "Editor/EditorCoordinator.h"

#include "Editor/Audio/WaveformSamples.h"
#include "Editor/Media/ClipThumbnails.h"

namespace Editor {

QCoro::Task<EditorPlaybackComposition::Result> EditorCoordinator::makePlaybackItem(bool includeAudio) {
    if (!recording_) throw EditorError::nothingLoaded();
    auto making = EditorPlaybackComposition::make(recording_->screenVideo, recording_->duration, renderEdits(),
                                                  makeVisualOptions(), includeAudio);
    EditorPlaybackComposition::Result result = co_await std::move(making);
    co_return result;
}

QCoro::Task<std::vector<double>> EditorCoordinator::loadWaveformSamples(std::optional<int> targetCount) {
    if (!recording_) co_return std::vector<double>{};
    // A recording whose length is not a finite number has no count of its own: nothing to draw.
    std::optional<int> count = targetCount ? targetCount : WaveformSamples::bucketCount(recording_->duration);
    if (!count || *count < 1) co_return std::vector<double>{};
    auto loading = WaveformSamples::load(recording_->screenVideo, *count);
    std::vector<double> heights = co_await std::move(loading);
    co_return heights;
}

std::vector<double> EditorCoordinator::waveformHeights(const std::vector<double>& levels) {
    return WaveformSamples::heights(levels);
}

QCoro::Task<std::optional<QImage>> EditorCoordinator::clipThumbnail(std::optional<std::string> sourceID, double time,
                                                                    double maxHeight) {
    if (!recording_) co_return std::nullopt;
    auto movie = ClipThumbnails::movie(recording_->screenVideo, driver_->state().snapshot.sources, sourceID);
    if (!movie) co_return std::nullopt;
    auto loading = ClipThumbnails::load(*movie, time, maxHeight);
    std::optional<QImage> image = co_await std::move(loading);
    co_return image;
}

} // namespace Editor
