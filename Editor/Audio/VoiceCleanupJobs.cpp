#include "Editor/Audio/VoiceCleanupJobs.h"

#include "Editor/Media/VoiceCleaner.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Project/RecordingAudioTracks.h"
#include "Platform/foundation/Async.h"
#include "Platform/media/composition/Asset.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace Editor {
namespace {

namespace fs = std::filesystem;

constexpr const char* recordingName = "the recording";

void detach(QCoro::Task<void>) {
    // A QCoro task that is dropped while suspended runs on and frees itself when it ends.
}

bool isFile(const std::optional<fs::path>& path) {
    std::error_code error;
    return path && fs::is_regular_file(*path, error);
}

std::optional<VoiceCleanupJobs::Target> target(const fs::path& primary, const std::string& key, fs::path source,
                                               std::optional<int> trackIndex, std::string name) {
    auto cleaned = ProjectSourceFiles::cleanedVoice(primary, key);
    if (!trackIndex || !cleaned) return std::nullopt;
    return VoiceCleanupJobs::Target{key, std::move(source), *trackIndex, std::move(name), *cleaned};
}

std::optional<VoiceCleanupJobs::Target> videoSourceTarget(const fs::path& primary, const TimelineSource& source) {
    auto file = ProjectSourceFiles::videoFile(primary, source);
    if (!isFile(file)) return std::nullopt;
    std::optional<int> index;
    if (source.kind == TimelineSource::Kind::recording) {
        index = RecordingAudioTracks::microphoneIndex(*file);
    } else if (!RecordingAudioTracks::audioTracks(*file).empty()) {
        index = 0;
    }
    return target(primary, source.id, *file, index, source.displayName);
}

std::optional<VoiceCleanupJobs::Target> audioSourceTarget(const fs::path& primary, const TimelineAudioSource& source) {
    auto file = ProjectSourceFiles::audioFile(primary, source);
    // A voiceover take whose marker is still there is being recorded, or awaits its recovery.
    auto marker = ProjectSourceFiles::takeMarker(primary, source.id);
    std::error_code error;
    if (!isFile(file) || !marker || fs::exists(fs::symlink_status(*marker, error))) return std::nullopt;
    return target(primary, source.id, *file, 0, source.displayName);
}

std::string description(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "an unknown error occurred.";
    }
}

// How a clean ended: no error when it completed. A task cannot carry a bare exception_ptr as its value.
struct CleanEnding {
    std::exception_ptr error;
};

bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const VoiceCleaner::Cancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// What a job finds before it cleans: every target, the keys whose copy is good, and the targets to make.
struct VoiceCleanupJobs::Survey {
    std::vector<Target> all;
    std::set<std::string> ready;
    std::vector<Target> pending;
};

VoiceCleanupJobs::VoiceCleanupJobs(QObject* parent) : QObject(parent) {}

VoiceCleanupJobs::~VoiceCleanupJobs() { stop(); }

VoiceCleanupProject* VoiceCleanupJobs::project() const { return projectLifetime_ ? project_ : nullptr; }

void VoiceCleanupJobs::update(VoiceCleanupProject& project) {
    project_ = &project;
    projectLifetime_ = project.lifetime();
    auto recording = project.voiceCleanupRecording();
    auto keys = voiceCleanupKeys(project.voiceCleanupSnapshot(), recording ? recording->duration : 0);
    if (keys.empty()) {
        stop();
        setStatus(Off{});
        requested_.clear();
        return;
    }
    if (running_) {
        recheck_ = true;
        return;
    }
    if (std::holds_alternative<Failed>(status_) && keys == requested_) return;
    requested_ = std::move(keys);
    start();
}

void VoiceCleanupJobs::stop() {
    ++generation_;
    if (cleanStop_) cleanStop_->request_stop();
    cleanStop_.reset();
    running_ = false;
    recheck_ = false;
}

void VoiceCleanupJobs::retry() {
    auto* current = project();
    if (!current) return;
    if (std::holds_alternative<Failed>(status_)) setStatus(Checking{});
    requested_.clear();
    update(*current);
}

void VoiceCleanupJobs::setPreviewStatus(Status status, std::set<std::string> cleanedKeys) {
    stop();
    setStatus(std::move(status));
    setCleanedKeys(std::move(cleanedKeys));
}

void VoiceCleanupJobs::start() {
    int64_t generation = ++generation_;
    if (std::holds_alternative<Off>(status_) || std::holds_alternative<NothingToClean>(status_)) setStatus(Checking{});
    running_ = true;
    detach(runAndClose(QPointer<VoiceCleanupJobs>(this), generation));
}

QCoro::Task<void> VoiceCleanupJobs::runAndClose(QPointer<VoiceCleanupJobs> self, int64_t generation) {
    co_await run(self, generation);
    if (!self || !self->isCurrent(generation)) co_return;
    self->running_ = false;
    self->cleanStop_.reset();
    auto* project = self->project();
    if (self->recheck_ && project) {
        self->recheck_ = false;
        self->update(*project);
    }
}

QCoro::Task<void> VoiceCleanupJobs::run(QPointer<VoiceCleanupJobs> self, int64_t generation) {
    auto* project = self->project();
    if (!project) co_return;
    auto recording = project->voiceCleanupRecording();
    if (!recording) {
        if (self->isCurrent(generation)) self->setStatus(NothingToClean{});
        co_return;
    }
    auto snapshot = project->voiceCleanupSnapshot();
    auto keys = voiceCleanupKeys(snapshot, recording->duration);
    auto survey = [recording = *recording, snapshot, keys] {
        Survey result;
        result.all = targets(recording, snapshot, keys);
        for (const auto& target : result.all) {
            if (VoiceCleaner::isUsable(target.cleaned, trackEnd(target))) {
                result.ready.insert(target.key);
            } else {
                result.pending.push_back(target);
            }
        }
        return result;
    };
    Survey found = co_await Platform::runInPool(std::move(survey));
    if (!self || !self->isCurrent(generation)) co_return;
    if (found.all.empty()) {
        self->setStatus(NothingToClean{});
        co_return;
    }
    self->setCleanedKeys(found.ready);
    const int all = int(found.all.size());
    const int count = int(found.pending.size());
    if (count == 0) {
        self->setStatus(Ready{all});
        co_return;
    }
    for (int i = 0; i < count; ++i) {
        if (!self || !self->isCurrent(generation)) co_return;
        const Target target = found.pending[std::size_t(i)];
        self->setStatus(Cleaning{target.name, i + 1, count, 0});
        auto stopSource = std::make_shared<std::stop_source>();
        self->cleanStop_ = stopSource;
        VoiceCleanupJobs* receiver = self.data();
        auto progress = [receiver, generation, index = i + 1](double value) {
            QMetaObject::invokeMethod(
                receiver, [receiver, generation, index, value] { receiver->applyProgress(generation, index, value); },
                Qt::QueuedConnection);
        };
        // The failure comes back as a value: the coroutine tells a cancellation from a failure outside any catch.
        auto clean = [target, progress, stop = stopSource->get_token()]() -> CleanEnding {
            try {
                VoiceCleaner::clean(target.source, target.trackIndex, target.cleaned, target.name, progress, stop);
                return {};
            } catch (...) {
                return {std::current_exception()};
            }
        };
        auto cleaning = self->worker_.run(std::move(clean));
        CleanEnding ending = co_await std::move(cleaning);
        const std::exception_ptr& error = ending.error;
        if (!self || !self->isCurrent(generation)) co_return;
        if (error) {
            if (!isCancellation(error)) self->setStatus(Failed{description(error)});
            co_return;
        }
        auto cleaned = self->cleanedKeys_;
        cleaned.insert(target.key);
        self->setCleanedKeys(std::move(cleaned));
        self->onCleanedFileReady();
        if (!self || !self->isCurrent(generation)) co_return;
        if (i + 1 == count) self->setStatus(Ready{all});
    }
}

void VoiceCleanupJobs::applyProgress(int64_t generation, int index, double progress) {
    auto* cleaning = std::get_if<Cleaning>(&status_);
    if (!isCurrent(generation) || !cleaning || cleaning->index != index) return;
    Cleaning next = *cleaning;
    next.progress = progress;
    setStatus(std::move(next));
}

void VoiceCleanupJobs::setStatus(Status status) {
    status_ = std::move(status);
    emit statusChanged();
}

void VoiceCleanupJobs::setCleanedKeys(std::set<std::string> keys) {
    cleanedKeys_ = std::move(keys);
    emit cleanedKeysChanged();
}

std::vector<VoiceCleanupJobs::Target> VoiceCleanupJobs::targets(const VoiceCleanupProject::Recording& recording,
                                                                const TimelineEditSnapshot& snapshot,
                                                                const std::set<std::string>& keys) {
    const fs::path& primary = recording.screenVideo;
    std::vector<Target> result;
    const std::string primaryKey(ProjectSourceFiles::primaryKey);
    if (keys.count(primaryKey)) {
        auto index = RecordingAudioTracks::microphoneIndex(primary);
        if (auto found = target(primary, primaryKey, primary, index, recordingName)) result.push_back(*found);
    }
    for (const auto& source : snapshot.sources) {
        if (!keys.count(source.id)) continue;
        if (auto found = videoSourceTarget(primary, source)) result.push_back(*found);
    }
    for (const auto& source : snapshot.audioSources) {
        if (!keys.count(source.id)) continue;
        if (auto found = audioSourceTarget(primary, source)) result.push_back(*found);
    }
    return result;
}

double VoiceCleanupJobs::trackEnd(const Target& target) {
    auto tracks = RecordingAudioTracks::audioTracks(target.source);
    if (target.trackIndex < 0 || target.trackIndex >= int(tracks.size())) return 0;
    const auto& range = tracks[std::size_t(target.trackIndex)].timeRange;
    return range.isValid() ? range.end().seconds() : 0;
}

} // namespace Editor
