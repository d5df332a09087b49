#include "Editor/EditorCoordinator.h"

#include "Editor/Audio/SoundLevelLoading.h"

namespace Editor {

QCoro::Task<std::optional<SourceSoundLevels>> EditorCoordinator::loadSoundLevels(std::string key) {
    if (!recording_) co_return std::nullopt;
    const auto& snapshot = driver_->state().snapshot;
    auto source = SoundLevelLoading::resolve(recording_->screenVideo, recording_->duration, snapshot.sources,
                                             snapshot.audioSources, key);
    if (!source) co_return std::nullopt;
    auto loading = SoundLevelLoading::load(*source);
    std::optional<SourceSoundLevels> levels = co_await std::move(loading);
    co_return levels;
}

QCoro::Task<std::optional<std::vector<double>>> EditorCoordinator::loadCleanedVoiceLevels(std::string key,
                                                                                          SourceSoundLevels matching) {
    if (!recording_) co_return std::nullopt;
    auto loading = SoundLevelLoading::loadCleanedVoice(recording_->screenVideo, std::move(key), std::move(matching));
    std::optional<std::vector<double>> levels = co_await std::move(loading);
    co_return levels;
}

} // namespace Editor
