#include "tests/support/WatchedPlayer.h"

#include "Platform/foundation/HostClock.h"

namespace TestSupport {

using namespace Platform;

WatchedPlayer::WatchedPlayer(std::shared_ptr<const PlayerItem> item, MediaTime interval) {
    player.setFrameSink([this](const QImage& image, MediaTime time) {
        shown.push_back({time, image, HostClock::nowNanoseconds()});
    });
    player.addPeriodicTimeObserver(interval, &player, [this](MediaTime time) { observed.push_back(time); });
    QObject::connect(&player, &Player::didPlayToEndTime, &player, [this] { ++ends; });
    player.replaceCurrentItem(std::move(item));
}

std::shared_ptr<PlayerItem> wholeFileItem(const std::filesystem::path& path) {
    auto asset = Asset::open(path);
    Composition composition;
    for (const AssetTrack& source : asset->tracks()) {
        CompositionTrack& track = composition.addMutableTrack(source.kind);
        track.insertTimeRange(source.timeRange, asset, source.trackID, MediaTime::zero());
    }
    return std::make_shared<PlayerItem>(std::move(composition));
}

} // namespace TestSupport
