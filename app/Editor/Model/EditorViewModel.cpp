#include "app/Editor/Model/EditorViewModel.h"

#include "Editor/Media/AudioTrackPlayback.h"
#include "Editor/Media/EditorPlaybackComposition.h"
#include "Editor/Project/RecordingAudioTracks.h"
#include "PallimorShare/ShareController.h"
#include "Platform/foundation/Async.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"
#include "app/Editor/Model/EditorShareSetup.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <system_error>

namespace App {

namespace {

// The clips' pictures an editor waits for before it opens: every clip of a usual edit (a take cut a few dozen times).
// Each is decoded in turn, so a long edit's thousands would hold its window back for minutes.
constexpr std::size_t openingThumbnails = 50;

// Hands the project to the queues that work on its sources' sound: the voice clean-up and the captions.
void updateSourceJobs(Editor::EditorCoordinator* coordinator, Editor::VoiceCleanupJobs& voiceCleanup,
                      Editor::CaptionJobs& captions) {
    if (!coordinator) return;
    voiceCleanup.update(*coordinator);
    captions.update(coordinator);
}

} // namespace

// --- Construction

EditorViewModel::EditorViewModel(std::string sourceName, std::optional<std::int64_t> sourceByteSize,
                                 MicAudioStatus micAudioStatus, std::unique_ptr<Editor::EditorCoordinator> coordinator,
                                 std::unique_ptr<Platform::Player> player, LoadPhase phase, double currentTime,
                                 bool hasFacecam, std::optional<Failure> failure, std::optional<std::string> projectId,
                                 QObject* parent)
    : QObject(parent), phase_(phase), sourceName_(std::move(sourceName)), sourceByteSize_(sourceByteSize),
      failure_(std::move(failure)), hasFacecam_(hasFacecam), projectId_(std::move(projectId)),
      coordinator_(std::move(coordinator)),
      export_(std::make_unique<EditorExportModel>(coordinator_.get(), sourceName_)),
      transcript_(std::make_unique<EditorTranscriptModel>(coordinator_.get(), captionJobs_, sourceName_)),
      playback_(std::make_unique<EditorPlaybackModel>(
          coordinator_.get(), std::move(player), phase == LoadPhase::ready, currentTime,
          EditorPlaybackModel::Timeline{[this] { return timelineLength(); },
                                        [this] { timelineView_->revealPlayhead(); }})),
      timelineView_(std::make_unique<EditorTimelineViewModel>(
          coordinator_.get(), phase == LoadPhase::ready, [this] { return timelineLength(); }, *playback_)),
      sound_(std::make_unique<EditorSoundModel>(coordinator_.get(), voiceCleanup_)),
      notices_(std::make_unique<EditorNoticesModel>(micAudioStatus)) {
    if (coordinator_) {
        // Every change of the coordinator, also one no action here made, re-renders the editor and lets the share
        // state compare its fingerprint. The coordinator announces before it changes: the comparison waits for the
        // change, or it would always judge the edit before it.
        connect(coordinator_.get(), &Editor::EditorCoordinator::objectWillChange, this, [this] {
            announce();
            QMetaObject::invokeMethod(
                this, [this] { export_->editsDidChange(); }, Qt::QueuedConnection);
        });
    }
}

EditorViewModel::~EditorViewModel() {
    // The queues hold the coordinator weakly; stopping them first lets no job start on a half-destroyed editor.
    voiceCleanup_.stop();
    captionJobs_.stop();
}

std::unique_ptr<EditorViewModel> EditorViewModel::failed(Failure failure, std::optional<MicAudioStatus> micStatus,
                                                         std::string sourceName) {
    std::string name = sourceName.empty() ? failure.title : std::move(sourceName);
    return std::make_unique<EditorViewModel>(std::move(name), std::nullopt, micStatus.value_or(MicAudioStatus::audible),
                                             nullptr, nullptr, LoadPhase::failed, 0, false, std::move(failure),
                                             std::nullopt);
}

QCoro::Task<std::unique_ptr<EditorViewModel>>
EditorViewModel::make(Opening opening, LoadPhase phase, std::optional<MicAudioStatus> micStatus, double currentTime,
                      bool isPlaying, std::optional<Editor::ProjectStore> store, bool startsVoiceCleanup,
                      std::function<void(Editor::EditorCoordinator&)> edit) {
    Editor::EditorOpening::Request request{opening.screenVideo, opening.projectId, opening.initialCursorVisible,
                                           opening.initialHighlightClicks};
    auto opening_ = Editor::openEditor(request, phase, store, std::move(edit));
    std::optional<Editor::EditorOpening> opened = co_await std::move(opening_);
    if (!opened || !opened->playback) {
        if (opened && opened->recordingFailure)
            co_return failed(Failure{"This recording couldn't be opened",
                                     *opened->recordingFailure + " Your original is untouched.",
                                     opening.screenVideo.string()},
                             micStatus, opening.sourceName);
        // A project whose recording opened but whose edit cannot be played says what failed: the recording is fine.
        if (opened && opened->playbackFailure)
            co_return failed(Failure{"This project couldn't be opened",
                                     *opened->playbackFailure + " Your recording is untouched.",
                                     opening.screenVideo.string()},
                             micStatus, opening.sourceName);
        co_return failed(Failure{"This recording couldn't be opened",
                                 "The capture file looks incomplete \u2014 it may still be finishing, or it was moved. "
                                 "Your original is untouched.",
                                 opening.screenVideo.string()},
                         micStatus, opening.sourceName);
    }
    auto player = std::make_unique<Platform::Player>();
    // An editor is opened to be played: its first play should start as promptly as any later one.
    player->setKeepsOutputReady(true);
    player->replaceCurrentItem(std::make_shared<Platform::PlayerItem>(std::move(opened->playback->item)));
    auto model = std::make_unique<EditorViewModel>(opening.sourceName, opening.sourceByteSize,
                                                   micStatus.value_or(MicAudioStatus::audible),
                                                   std::move(opened->coordinator), std::move(player), phase,
                                                   currentTime, opening.hasFacecam, std::nullopt, opening.projectId);
    QPointer<EditorViewModel> self(model.get());
    model->playback().setPlaying(isPlaying);
    // The window opens with the first clips' pictures; a long edit's others follow while it is in use.
    auto thumbnails = model->sound_->loadClipThumbnails(openingThumbnails);
    co_await std::move(thumbnails);
    runDetached(model->sound_->loadClipThumbnails());
    // An hour of sound takes seconds to read: the window shows at once, its rows saying so until each waveform comes.
    // Started after the pictures, which would otherwise wait behind the reading where the pool has one thread.
    runDetached(model->sound_->loadSourceWaveforms());
    runDetached(model->sound_->loadAudioWaveforms());
    model->transcript_->refreshIfShown();
    // Sharing needs the project's id, not its store: a window that saves nothing can still share.
    if (opening.projectId) {
        auto quality = [self] { return self ? self->export_->quality() : Editor::EditorExportQuality::source; };
        auto title = [self, opened = opening.sourceName] { return self ? self->sourceName() : opened; };
        try {
            auto making =
                EditorShareSetup::makeController(*opening.projectId, model->coordinator_.get(), title, quality);
            PallimorShare::ShareController* controller = co_await std::move(making);
            model->export_->setShareController(std::unique_ptr<PallimorShare::ShareController>(controller));
        } catch (const std::exception& error) {
            // The editor works without sharing; the share panel then has nothing to show.
            qCWarning(appEditorLog) << "the share controller could not be made:" << error.what();
        }
    }
    if (opened->autosave) model->adoptAutosave(std::move(opened->autosave));
    if (!opened->recovery.messages.empty()) {
        model->setActiveTab(EditorInspectorTab::sound);
        std::string notice;
        for (const auto& message : opened->recovery.messages) notice += (notice.empty() ? "" : "\n") + message;
        model->notices_->setEditorNotice(notice);
    }
    if (startsVoiceCleanup && phase == LoadPhase::ready) model->startRecordingSound();
    co_return model;
}

void EditorViewModel::setActiveTab(EditorInspectorTab tab) {
    activeTab_ = tab;
    announce();
}

void EditorViewModel::setVoiceoverLocked(bool locked) {
    isVoiceoverLocked_ = locked;
    announce();
}

void EditorViewModel::rename(std::string title) {
    if (title == sourceName_) return;
    sourceName_ = std::move(title);
    export_->setSourceName(sourceName_);
    transcript_->setSourceName(sourceName_);
    emit renamed();
}

// --- Derived values

double EditorViewModel::timelineLength() const {
    double length = 0;
    if (coordinator_)
        length = std::max({coordinator_->timeline().outputDuration(), coordinator_->audio().audioTrackEnd(),
                           coordinator_->audio().musicTrackEnd(), 0.0});
    if (liveTake_) length = std::max(length, liveTake_->start + liveTake_->duration);
    return length;
}

bool EditorViewModel::showsVoiceRow() const {
    bool hasVoice = coordinator_ && !coordinator_->audio().audioClips().empty();
    return hasVoice || liveTake_ ||
           (notices_->addingAudioName() && notices_->addingAudioRow() == EditorAudioRow::voice);
}

bool EditorViewModel::showsMusicRow() const {
    bool hasMusic = coordinator_ && !coordinator_->audio().musicClips().empty();
    return hasMusic || (notices_->addingAudioName() && notices_->addingAudioRow() == EditorAudioRow::music);
}

// --- Autosave, share state and the after-edit fan-out

void EditorViewModel::attachAutosave(Editor::EditorAutosave* autosave) {
    if (autosave_) disconnect(autosave_, nullptr, this, nullptr);
    autosave_ = autosave;
    if (!autosave) return;
    auto apply = [this](const Editor::EditorAutosave::Status& status) {
        using Kind = Editor::EditorAutosave::Status::Kind;
        // A deleted project has nothing to save into: that it was deleted says why, in place of a failure.
        if (status.kind == Kind::saved || status.kind == Kind::projectDeleted)
            notices_->setAutosaveFailure(std::nullopt);
        if (status.kind == Kind::failed) notices_->setAutosaveFailure(status.failure);
        notices_->setProjectDeleted(status.kind == Kind::projectDeleted);
    };
    connect(autosave, &Editor::EditorAutosave::statusChanged, this, apply);
    apply(autosave->status());
}

void EditorViewModel::adoptAutosave(std::unique_ptr<Editor::EditorAutosave> autosave) {
    ownedAutosave_ = std::move(autosave);
    attachAutosave(ownedAutosave_.get());
}

PallimorShare::ShareController* EditorViewModel::shareController() const { return export_->shareController(); }

void EditorViewModel::afterEdit() {
    // Also an edit the coordinator did not announce reaches everything that draws the edit.
    announce();
    if (playback_->currentTime() > timelineLength()) playback_->placePlayhead(timelineLength());
    timelineView_->keepScale();
    timelineView_->clamp();
    export_->editsDidChange();
    if (autosave_) autosave_->scheduleSave();
    updateSourceJobs(coordinator_.get(), voiceCleanup_, captionJobs_);
    transcript_->refreshIfShown();
    runDetached(sound_->loadRecordingAudioRoles());
    bool resume = playback_->isPlaying();
    runDetached(playback_->rebuild(resume));
    runDetached(sound_->loadClipThumbnails());
}

void EditorViewModel::startRecordingSound() {
    if (!coordinator_) return;
    QPointer<EditorViewModel> self(this);
    voiceCleanup_.onCleanedFileReady = [self] {
        if (self) runDetached(self->playback_->rebuild(self->playback_->isPlaying()));
    };
    connect(&voiceCleanup_, &Editor::VoiceCleanupJobs::cleanedKeysChanged, this,
            [this] { runDetached(sound_->loadCleanedWaveforms()); });
    voiceCleanup_.update(*coordinator_);
    captionJobs_.onTranscriptReady = [self] {
        if (!self) return;
        self->announce();
        self->transcript_->refreshIfShown();
        if (self->autosave_) self->autosave_->scheduleSave();
        runDetached(self->playback_->rebuild(self->playback_->isPlaying()));
    };
    connect(&captionJobs_, &Editor::CaptionJobs::pendingSourcesChanged, this,
            [this] { transcript_->refreshIfShown(); });
    captionJobs_.update(coordinator_.get());
    runDetached(sound_->loadRecordingAudioRoles());
}

// --- Voiceover take bridge

void EditorViewModel::beginVoiceoverTake(double start, bool muteProject) {
    if (!std::isfinite(start)) return;
    // The take is on the timeline before the playhead moves to its start: the timeline's length includes it.
    liveTake_ = LiveTake{start, 0, {}, {}};
    playback_->beginTake(start, muteProject);
    announce();
}

void EditorViewModel::advanceVoiceoverTake(double duration, const std::vector<float>& newLevels) {
    if (!liveTake_ || !std::isfinite(duration)) return;
    std::vector<double> raw(newLevels.begin(), newLevels.end());
    // A level that is not a number draws no bar rather than an undefined one.
    for (auto& level : raw)
        if (!std::isfinite(level)) level = 0;
    auto heights = Editor::EditorPreview::waveformHeights(raw);
    liveTake_->duration = duration;
    liveTake_->levels.insert(liveTake_->levels.end(), heights.begin(), heights.end());
    liveTake_->rawLevels.insert(liveTake_->rawLevels.end(), raw.begin(), raw.end());
    playback_->placePlayhead(liveTake_->start + duration);
    timelineView_->keepScale();
    timelineView_->clamp();
    timelineView_->revealPlayhead();
    announce();
}

void EditorViewModel::endVoiceoverTake() {
    playback_->endTake();
    announce();
}

QCoro::Task<std::optional<Editor::EditorAudioClip>>
EditorViewModel::commitVoiceoverTake(Editor::VoiceoverTakePlan plan) {
    QPointer<EditorViewModel> self(this);
    if (!coordinator_) {
        liveTake_.reset();
        announce();
        co_return std::nullopt;
    }
    auto committing = coordinator_->voiceover().commitVoiceoverTake(plan);
    std::optional<QUuid> clipID = co_await std::move(committing);
    if (!self) co_return std::nullopt;
    if (!clipID) {
        self->liveTake_.reset();
        self->announce();
        co_return std::nullopt;
    }
    if (self->liveTake_ && !self->liveTake_->rawLevels.empty()) {
        Editor::SourceSoundLevels provisional;
        provisional.voice = self->liveTake_->rawLevels;
        provisional.duration = static_cast<double>(provisional.voice.size()) / editorTakeLevelsPerSecond;
        self->sound_->setLevels(plan.sourceID, std::move(provisional));
    }
    self->liveTake_.reset();
    self->activeTab_ = EditorInspectorTab::sound;
    self->afterEdit();
    auto reloading = self->sound_->reloadLevels(plan.sourceID);
    co_await std::move(reloading);
    if (!self) co_return std::nullopt;
    if (self->autosave_) {
        auto flushing = self->autosave_->flush();
        bool saved = co_await std::move(flushing);
        if (saved) {
            // The take is now part of the saved project; its marker would only bring it back on the next open.
            auto removing = [marker = plan.markerURL] {
                std::error_code ignored;
                std::filesystem::remove(marker, ignored);
            };
            auto removed = Platform::runInPool(std::move(removing));
            co_await std::move(removed);
            // Its captions and clean voice waited for the marker to go, which no edit announces: they start now.
            if (self) updateSourceJobs(self->coordinator_.get(), self->voiceCleanup_, self->captionJobs_);
        }
    }
    if (!self || !self->coordinator_) co_return std::nullopt;
    for (const auto& clip : self->coordinator_->audio().audioClips())
        if (clip.id == *clipID) co_return clip;
    co_return std::nullopt;
}

} // namespace App
