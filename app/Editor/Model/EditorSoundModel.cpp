#include "app/Editor/Model/EditorSoundModel.h"

#include "Editor/Project/RecordingAudioTracks.h"

#include <QCoroSignal>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace App {

namespace {

constexpr double thumbnailMaxHeight = 112;

} // namespace

EditorSoundModel::EditorSoundModel(Editor::EditorCoordinator* coordinator, const Editor::VoiceCleanupJobs& voiceCleanup,
                                   QObject* parent)
    : QObject(parent), coordinator_(coordinator), voiceCleanup_(voiceCleanup) {}

EditorSoundModel::~EditorSoundModel() { reading_.request_stop(); }

std::string EditorSoundModel::thumbnailKey(const Editor::EditorClip& clip) {
    // std::llround rounds halves away from zero, as the key's tenths must.
    long long tenths = std::isfinite(clip.sourceStart) ? std::llround(clip.sourceStart * 10) : 0;
    return clip.sourceID.value_or("recording") + "@" + std::to_string(tenths);
}

bool EditorSoundModel::isLoadingWaveform(const Editor::EditorClip& clip) const {
    return clip.sourceID && loadingWaveforms_.count(*clip.sourceID);
}

bool EditorSoundModel::hasWaveform(const Editor::EditorClip& clip) const {
    auto entry = levels_.find(Editor::voiceCleanupKey(clip.sourceID));
    return entry != levels_.end() && !entry->second.isEmpty();
}

std::optional<QImage> EditorSoundModel::thumbnail(const Editor::EditorClip& clip) const {
    auto entry = thumbnails_.find(thumbnailKey(clip));
    if (entry == thumbnails_.end()) return std::nullopt;
    return entry->second;
}

void EditorSoundModel::setLevels(const std::string& key, Editor::SourceSoundLevels levels) {
    levels_[key] = std::move(levels);
    emit changed();
}

QCoro::Task<void> EditorSoundModel::loadRecordingAudioRoles() {
    if (!coordinator_ || !coordinator_->timeline().recording()) co_return;
    QPointer<EditorSoundModel> self(this);
    std::vector<std::optional<std::string>> sources{std::nullopt};
    for (const auto& id : coordinator_->clips().addedSourceIDs()) sources.emplace_back(id);
    for (const auto& source : sources) {
        if (!self || !self->coordinator_ || !self->coordinator_->timeline().recording()) co_return;
        std::string key = Editor::voiceCleanupKey(source);
        if (self->audioRoles_.count(key)) continue;
        auto loading = self->coordinator_->audio().audioRoles(source);
        Editor::EditorCoordinator::AudioRoles roles = co_await std::move(loading);
        if (!self) co_return;
        self->audioRoles_[key] = AudioRoles{roles.microphone, roles.systemAudio};
        emit self->changed();
    }
}

QCoro::Task<void> EditorSoundModel::loadSourceWaveforms() {
    if (!coordinator_) return loadSoundLevels({});
    std::vector<std::string> keys{"primary"};
    for (const auto& id : coordinator_->clips().addedSourceIDs()) keys.push_back(id);
    return loadSoundLevels(std::move(keys));
}

QCoro::Task<void> EditorSoundModel::loadAudioWaveforms() {
    std::vector<std::string> keys;
    if (coordinator_) {
        std::set<std::string> seen;
        for (const auto& row : {coordinator_->audio().audioClips(), coordinator_->audio().musicClips()})
            for (const auto& clip : row)
                if (seen.insert(clip.sourceID).second) keys.push_back(clip.sourceID);
    }
    return loadSoundLevels(std::move(keys));
}

QCoro::Task<void> EditorSoundModel::loadSoundLevels(std::vector<std::string> keys) {
    if (!coordinator_) co_return;
    QPointer<EditorSoundModel> self(this);
    // Every key still to read is marked at once, so that each row says it is being read until its own levels come.
    std::vector<std::string> wanted;
    for (auto& key : keys)
        if (!levels_.count(key) && loadingWaveforms_.insert(key).second) wanted.push_back(std::move(key));
    if (!wanted.empty()) emit changed();
    for (const auto& key : wanted) {
        auto loading = self->coordinator_->audio().loadSoundLevels(key, self->reading_.get_token());
        std::optional<Editor::SourceSoundLevels> levels = co_await std::move(loading);
        if (!self) co_return;
        if (levels) self->levels_[key] = std::move(*levels);
        self->loadingWaveforms_.erase(key);
        emit self->changed();
    }
    auto cleaned = self->loadCleanedWaveforms();
    co_await std::move(cleaned);
}

QCoro::Task<void> EditorSoundModel::untilWaveformsRead() {
    QPointer<EditorSoundModel> self(this);
    while (self && !self->loadingWaveforms_.empty()) {
        auto changing = qCoro(self.data(), &EditorSoundModel::changed);
        co_await std::move(changing);
    }
}

QCoro::Task<void> EditorSoundModel::reloadLevels(std::string key) {
    if (!coordinator_) co_return;
    QPointer<EditorSoundModel> self(this);
    auto loading = coordinator_->audio().loadSoundLevels(key, reading_.get_token());
    std::optional<Editor::SourceSoundLevels> levels = co_await std::move(loading);
    if (self && levels) self->setLevels(key, std::move(*levels));
}

QCoro::Task<void> EditorSoundModel::loadCleanedWaveforms() {
    if (!coordinator_) co_return;
    QPointer<EditorSoundModel> self(this);
    std::set<std::string> keys = voiceCleanup_.cleanedKeys();
    for (const auto& key : keys) {
        auto entry = self->levels_.find(key);
        if (entry == self->levels_.end() || entry->second.cleanedVoice || self->loadingCleanedWaveforms_.count(key))
            continue;
        self->loadingCleanedWaveforms_.insert(key);
        Editor::SourceSoundLevels matching = entry->second;
        auto loading = self->coordinator_->audio().loadCleanedVoiceLevels(key, matching, self->reading_.get_token());
        std::optional<std::vector<double>> cleaned = co_await std::move(loading);
        if (!self) co_return;
        auto now = self->levels_.find(key);
        if (cleaned && now != self->levels_.end()) {
            now->second.cleanedVoice = std::move(*cleaned);
            emit self->changed();
        }
        self->loadingCleanedWaveforms_.erase(key);
    }
}

QCoro::Task<void> EditorSoundModel::loadClipThumbnails(std::size_t most) {
    if (!coordinator_) co_return;
    QPointer<EditorSoundModel> self(this);
    std::vector<Editor::EditorClip> clips = coordinator_->clips().clips();
    const std::size_t batch = std::max<std::size_t>(1, clips.size() / 20);
    std::size_t started = 0;
    std::size_t unannounced = 0;
    for (const auto& clip : clips) {
        if (started == most) break;
        std::string key = thumbnailKey(clip);
        if (self->thumbnails_.count(key) || self->loadingThumbnails_.count(key)) continue;
        ++started;
        self->loadingThumbnails_.insert(key);
        auto making = self->coordinator_->preview().clipThumbnail(clip.sourceID, clip.sourceStart, thumbnailMaxHeight);
        std::optional<QImage> image = co_await std::move(making);
        if (!self) co_return;
        self->loadingThumbnails_.erase(key);
        if (!image) continue;
        self->thumbnails_[key] = std::move(*image);
        if (++unannounced == batch) {
            unannounced = 0;
            emit self->changed();
        }
    }
    if (unannounced) emit self->changed();
}

} // namespace App
