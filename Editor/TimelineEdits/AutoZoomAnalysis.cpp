#include "Editor/TimelineEdits/AutoZoomAnalysis.h"

#include "Platform/foundation/Async.h"
#include "Platform/media/decoding/MediaProbe.h"
#include "Platform/media/libav/MediaError.h"

namespace Editor::AutoZoomAnalysis {
namespace {

double measuredDuration(const std::filesystem::path& screenVideo) {
    std::optional<Platform::MediaAssetInfo> info =
        Platform::probeMediaAsset(screenVideo, Platform::MediaTiming::fromPackets);
    if (!info) throw Platform::MediaError("open the recording " + screenVideo.string(), "the movie cannot be read");
    if (!info->firstVideoTrack() || !info->duration || *info->duration <= 0)
        throw Platform::MediaError("open the recording " + screenVideo.string(), "the movie holds no video");
    return *info->duration;
}

} // namespace

int generate(TimelineEditDriver& driver, const std::filesystem::path& screenVideo, double duration,
             TimelineZoomAnimationPreset preset) {
    driver.send(TimelineEditEvent::RegenerateAutoZoomsRequested{screenVideo, duration, preset});
    driver.resetHistory();
    return int(driver.state().snapshot.zoomRegions.size());
}

QCoro::Task<Result> analyzeRecording(std::filesystem::path screenVideo) {
    auto measuring = [screenVideo] { return measuredDuration(screenVideo); };
    auto measured = Platform::runInPool(std::move(measuring));
    double duration = co_await std::move(measured);
    TimelineEditDriver driver;
    int count = generate(driver, screenVideo, duration, openingPreset);
    co_return Result{duration, count};
}

} // namespace Editor::AutoZoomAnalysis
