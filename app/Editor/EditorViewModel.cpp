#include "app/Editor/EditorViewModel.h"

#include "Editor/Media/AudioTrackPlayback.h"
#include "Editor/Media/EditorPlaybackComposition.h"
#include "Editor/Project/RecordingAudioTracks.h"
#include "PallimorShare/ShareController.h"
#include "Platform/Async.h"
#include "app/Common/Detached.h"
#include "app/Editor/EditorShareSetup.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace App {

namespace {

// The editor room's category: warnings show, the rest only when QT_LOGGING_RULES turns it on.
Q_LOGGING_CATEGORY(viewModelLog, "pallimor.app.editor", QtWarningMsg)

constexpr int playerTimescale = 600;
constexpr double observerPeriod = 0.05;
// The video's end counts as reached this much early, so that a last frame time just short of the end hands over.
constexpr double videoEndSlack = 0.02;
// A tail shorter than this past the video's end is not worth a second player.
constexpr double shortestTail = 0.05;
constexpr double tailEndSlack = 0.02;
constexpr double restartNearEnd = 0.05;
// An idle playhead this far past the video's end stands in the audio-only part of the timeline.
constexpr double pastVideoEnd = 0.001;
constexpr double thumbnailMaxHeight = 112;
// The voiceover recorder delivers one level sample every 10 ms.
constexpr double takeLevelsPerSecond = 100;

Platform::MediaTime playerTime(double seconds) {
    return Platform::MediaTime::makeWithSeconds(seconds, playerTimescale);
}

// The first time the player can stand at, at or after `seconds`. The playhead is set to it, not to `seconds`: a
// seek to a time between two of the player's ticks lands before it, and the playhead would step back when the
// player next reports where it is.
double playerAlignedSeconds(double seconds) { return std::ceil(seconds * playerTimescale - 1e-6) / playerTimescale; }

const std::vector<std::pair<EditorInspectorTab, const char*>>& tabNames() {
    static const std::vector<std::pair<EditorInspectorTab, const char*>> names{
        {EditorInspectorTab::zoom, "zoom"},        {EditorInspectorTab::background, "background"},
        {EditorInspectorTab::cursor, "cursor"},    {EditorInspectorTab::facecam, "facecam"},
        {EditorInspectorTab::crop, "crop"},        {EditorInspectorTab::sound, "sound"},
        {EditorInspectorTab::captions, "captions"}};
    return names;
}

} // namespace

std::optional<EditorInspectorTab> editorInspectorTab(const std::string& raw) {
    for (const auto& [tab, name] : tabNames())
        if (raw == name) return tab;
    return std::nullopt;
}

std::string rawValue(EditorInspectorTab tab) {
    for (const auto& [each, name] : tabNames())
        if (each == tab) return name;
    return {};
}

// The player of the voice and music rows past the video's end, with the files it reads.
struct EditorViewModel::AudioTail {
    Editor::AudioTrackPlayback playback;
    std::unique_ptr<Platform::Player> player;
    int observer = 0;
};

double EditorViewModel::LiveTake::peak(double from, double to) const {
    if (levels.empty() || std::isnan(from) || std::isnan(to)) return 0;
    const double last = static_cast<double>(levels.size() - 1);
    // Bucket numbers are clamped as doubles first, so a time far outside the take cannot overflow the index.
    auto bucket = [this](double time) { return std::trunc((time - start) * takeLevelsPerSecond); };
    const double first = std::clamp(bucket(std::min(from, to)), 0.0, last);
    double end = bucket(std::max(from, to));
    end = end < 1 ? first : std::clamp(end, first, last);
    auto begin = levels.begin() + static_cast<long>(first);
    return *std::max_element(begin, levels.begin() + static_cast<long>(end) + 1);
}

// --- Construction

EditorViewModel::EditorViewModel(std::string sourceName, std::optional<std::int64_t> sourceByteSize,
                                 MicAudioStatus micAudioStatus, std::unique_ptr<Editor::EditorCoordinator> coordinator,
                                 std::unique_ptr<Platform::Player> player, LoadPhase phase, double currentTime,
                                 bool hasFacecam, std::optional<Failure> failure, std::optional<std::string> projectId,
                                 QObject* parent)
    : QObject(parent), phase_(phase), currentTime_(std::isfinite(currentTime) ? currentTime : 0),
      sourceName_(std::move(sourceName)), sourceByteSize_(sourceByteSize), micAudioStatus_(micAudioStatus),
      failure_(std::move(failure)), hasFacecam_(hasFacecam), projectId_(std::move(projectId)),
      coordinator_(std::move(coordinator)),
      export_(std::make_unique<EditorExportModel>(coordinator_.get(), sourceName_)),
      transcript_(std::make_unique<EditorTranscriptModel>(coordinator_.get(), captionJobs_, sourceName_)),
      player_(std::move(player)) {
    viewport_.lastDuration = TimelineViewport::baseLength(timelineLength());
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
    if (player_) {
        if (currentTime_ > 0) player_->seek(playerTime(currentTime_));
        observe(*player_);
        scrubSeeks_ =
            std::make_unique<ScrubSeeks>([player = player_.get()](Platform::MediaTime time) { player->seek(time); });
        connect(player_.get(), &Platform::Player::pictureShown, this, [this] { scrubSeeks_->pictureShown(); });
    }
}

EditorViewModel::~EditorViewModel() {
    // The queues hold the coordinator weakly; stopping them first lets no job start on a half-destroyed editor.
    voiceCleanup_.stop();
    captionJobs_.stop();
    dropAudioTail();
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
        co_return failed(Failure{"This recording couldn't be opened",
                                 "The capture file looks incomplete \u2014 it may still be finishing, or it was moved. "
                                 "Your original is untouched.",
                                 opening.screenVideo.string()},
                         micStatus, opening.sourceName);
    }
    auto player = std::make_unique<Platform::Player>();
    // An editor is opened to be played: its first play should start as promptly as any later one.
    player->setKeepsOutputReady(true);
    player->replaceCurrentItem(std::make_shared<Platform::PlayerItem>(opened->playback->item));
    auto model = std::make_unique<EditorViewModel>(opening.sourceName, opening.sourceByteSize,
                                                   micStatus.value_or(MicAudioStatus::audible),
                                                   std::move(opened->coordinator), std::move(player), phase,
                                                   currentTime, opening.hasFacecam, std::nullopt, opening.projectId);
    QPointer<EditorViewModel> self(model.get());
    model->setPlaying(isPlaying);
    auto sources = model->loadSourceWaveforms();
    co_await std::move(sources);
    auto audio = model->loadAudioWaveforms();
    co_await std::move(audio);
    auto thumbnails = model->loadClipThumbnails();
    co_await std::move(thumbnails);
    model->transcript_->refresh();
    // Sharing needs the project's id, not its store: a window that saves nothing can still share.
    if (opening.projectId) {
        auto quality = [self] { return self ? self->export_->quality() : Editor::EditorExportQuality::source; };
        try {
            auto making =
                EditorShareSetup::makeController(*opening.projectId, model->coordinator(), opening.sourceName, quality);
            PallimorShare::ShareController* controller = co_await std::move(making);
            model->export_->setShareController(std::unique_ptr<PallimorShare::ShareController>(controller));
        } catch (const std::exception& error) {
            // The editor works without sharing; the share panel then has nothing to show.
            qCWarning(viewModelLog) << "the share controller could not be made:" << error.what();
        }
    }
    if (opened->autosave) model->adoptAutosave(std::move(opened->autosave));
    if (!opened->recovery.messages.empty()) {
        model->setActiveTab(EditorInspectorTab::sound);
        std::string notice;
        for (const auto& message : opened->recovery.messages) notice += (notice.empty() ? "" : "\n") + message;
        model->editorNotice_ = notice;
        model->announce();
    }
    if (startsVoiceCleanup && phase == LoadPhase::ready) model->startRecordingSound();
    co_return model;
}

void EditorViewModel::setPlaying(bool playing) {
    if (isPlaying_ == playing) return;
    isPlaying_ = playing;
    announce();
}

void EditorViewModel::setMuted(bool muted) {
    isMuted_ = muted;
    applyMuting();
    announce();
}

void EditorViewModel::setAddingClip(std::optional<std::string> name) {
    if (name) addClipError_.reset();
    addingClipName_ = std::move(name);
    announce();
}

void EditorViewModel::setAddingAudio(std::optional<std::string> name, AudioRow row) {
    if (name) {
        addClipError_.reset();
        addingAudioRow_ = row;
    }
    addingAudioName_ = std::move(name);
    announce();
}

void EditorViewModel::setActiveTab(EditorInspectorTab tab) {
    activeTab_ = tab;
    announce();
}

void EditorViewModel::clearEditorNotice() {
    editorNotice_.reset();
    announce();
}

void EditorViewModel::setVoiceoverLocked(bool locked) {
    isVoiceoverLocked_ = locked;
    announce();
}

void EditorViewModel::setTimelineStart(double start) {
    if (!std::isfinite(start)) return;
    viewport_.start = start;
    announce();
}

void EditorViewModel::setCurrentTime(double time) {
    currentTime_ = time;
    announce();
}

bool EditorViewModel::previewWantsSilence() const {
    return isMuted_ || (isRecordingVoiceover_ && voiceoverMutesProject_);
}

Platform::Player* EditorViewModel::tailPlayer() const { return tail_ ? tail_->player.get() : nullptr; }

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
    return hasVoice || liveTake_ || (addingAudioName_ && addingAudioRow_ == AudioRow::voice);
}

bool EditorViewModel::showsMusicRow() const {
    bool hasMusic = coordinator_ && !coordinator_->audio().musicClips().empty();
    return hasMusic || (addingAudioName_ && addingAudioRow_ == AudioRow::music);
}

// --- Autosave, share state and the after-edit fan-out

void EditorViewModel::attachAutosave(Editor::EditorAutosave* autosave) {
    if (autosave_) disconnect(autosave_, nullptr, this, nullptr);
    autosave_ = autosave;
    if (!autosave) return;
    auto apply = [this](const Editor::EditorAutosave::Status& status) {
        using Kind = Editor::EditorAutosave::Status::Kind;
        if (status.kind == Kind::saved) autosaveFailure_.reset();
        if (status.kind == Kind::failed) autosaveFailure_ = status.failure;
        announce();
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
    if (currentTime_ > timelineLength()) setCurrentTime(timelineLength());
    keepTimelineScale();
    clampTimelineView();
    export_->editsDidChange();
    if (autosave_) autosave_->scheduleSave();
    if (coordinator_) {
        voiceCleanup_.update(*coordinator_);
        captionJobs_.update(coordinator_.get());
    }
    transcript_->refresh();
    runDetached(loadRecordingAudioRoles());
    bool resume = isPlaying_;
    runDetached(rebuildPlayback(resume));
    runDetached(loadClipThumbnails());
}

// --- Playback and the audio tail

double EditorViewModel::videoEnd() const { return coordinator_ ? coordinator_->timeline().outputDuration() : 0; }

bool EditorViewModel::reachedVideoEnd(double time) const { return time >= videoEnd() - videoEndSlack; }

void EditorViewModel::observe(Platform::Player& player) {
    QPointer<EditorViewModel> self(this);
    auto deliver = [self](Platform::MediaTime time) {
        if (self) self->observePreview(time.seconds());
    };
    timeObserver_ = player.addPeriodicTimeObserver(playerTime(observerPeriod), this, deliver);
}

void EditorViewModel::observePreview(double time) {
    // While any rebuild is in flight the player may be showing an item that is about to go, or a new one from 0
    // before its seek: neither says where the playhead is.
    if (isRebuildingPlayback() || inTail_) return;
    if (isRecordingVoiceover_) {
        if (isPlaying_ && reachedVideoEnd(time)) startAudioTail(std::max(videoEnd(), currentTime_));
        return;
    }
    if (!isPlaying_ && currentTime_ > videoEnd() + pastVideoEnd) return;
    setCurrentTime(time);
    if (isPlaying_) revealPlayhead();
    if (isPlaying_ && reachedVideoEnd(time)) {
        if (timelineLength() > videoEnd() + shortestTail)
            startAudioTail(videoEnd());
        else
            setPlaying(false);
    }
}

void EditorViewModel::togglePlay() {
    if (!player_ || phase_ != LoadPhase::ready || isRecordingVoiceover_) return;
    if (isPlaying_) {
        pausePlayback();
        return;
    }
    if (currentTime_ >= timelineLength() - restartNearEnd) seek(0);
    resumePlayback();
}

void EditorViewModel::pausePlayback() {
    if (player_) player_->pause();
    if (tail_) tail_->player->pause();
    inTail_ = false;
    setPlaying(false);
}

void EditorViewModel::resumePlayback() {
    if (!player_) return;
    setPlaying(true);
    if (reachedVideoEnd(currentTime_)) {
        player_->pause();
        startAudioTail(currentTime_);
    } else {
        player_->play();
    }
}

void EditorViewModel::scrub(double time) {
    if (std::isnan(time)) return;
    if (!scrubSeeks_ || isPlaying_ || isRecordingVoiceover_) return seek(time);
    double t = std::clamp(playerAlignedSeconds(time), 0.0, std::max(timelineLength(), 0.0));
    setCurrentTime(t);
    revealPlayhead();
    scrubSeeks_->request(playerTime(std::min(t, videoEnd())));
}

void EditorViewModel::seek(double time) {
    if (std::isnan(time)) return;
    // Where this seek goes decides; a scrub's time still waiting would take the player elsewhere after it.
    if (scrubSeeks_) scrubSeeks_->cancel();
    double t = std::clamp(playerAlignedSeconds(time), 0.0, std::max(timelineLength(), 0.0));
    setCurrentTime(t);
    revealPlayhead();
    if (player_) player_->seek(playerTime(std::min(t, videoEnd())));
    if (!isPlaying_ || isRecordingVoiceover_) return;
    if (reachedVideoEnd(t)) {
        if (player_) player_->pause();
        startAudioTail(t);
    } else if (inTail_) {
        if (tail_) tail_->player->pause();
        inTail_ = false;
        if (player_) player_->play();
    }
}

void EditorViewModel::startAudioTail(double time) {
    if (inTail_ && !tail_) return; // a hand-over is already under way
    inTail_ = true;
    runDetached(handOverToTail(QPointer<EditorViewModel>(this), time));
}

QCoro::Task<void> EditorViewModel::handOverToTail(QPointer<EditorViewModel> self, double time) {
    std::uint64_t epoch = self->tailEpoch_;
    auto building = self->audioTail();
    AudioTail* tail = co_await std::move(building);
    if (!self) co_return;
    // A rebuild came first: this hand-over belonged to a timeline that is gone, and the rebuild decides what plays.
    if (epoch != self->tailEpoch_) co_return;
    if (!tail) {
        if (!self->isRecordingVoiceover_) {
            self->inTail_ = false;
            self->setPlaying(false);
        }
        co_return;
    }
    if (!self->inTail_) co_return;
    self->applyMuting();
    tail->player->seek(playerTime(time));
    if (self->inTail_) tail->player->play();
}

QCoro::Task<EditorViewModel::AudioTail*> EditorViewModel::audioTail() {
    if (tail_) co_return tail_.get();
    if (!coordinator_) co_return nullptr;
    QPointer<EditorViewModel> self(this);
    std::uint64_t epoch = tailEpoch_;
    std::optional<Editor::AudioTrackPlayback> playback;
    try {
        auto making = coordinator_->voiceover().makeAudioTrackPlayback();
        playback = co_await std::move(making);
    } catch (const std::exception& error) {
        qCWarning(viewModelLog) << "the audio past the video's end cannot play:" << error.what();
    }
    // A tail built for an older timeline is never kept: the next hand-over builds one for the current timeline.
    if (!self || epoch != self->tailEpoch_ || !playback) co_return nullptr;
    if (self->tail_) co_return self->tail_.get(); // a hand-over that started meanwhile built one for this timeline
    auto tail = std::make_unique<AudioTail>(AudioTail{std::move(*playback), nullptr, 0});
    tail->player = std::make_unique<Platform::Player>();
    tail->player->setMuted(self->previewWantsSilence());
    tail->player->replaceCurrentItem(std::make_shared<Platform::PlayerItem>(tail->playback.item));
    auto tick = [self](Platform::MediaTime time) {
        if (self) self->tailTick(time.seconds());
    };
    tail->observer = tail->player->addPeriodicTimeObserver(playerTime(observerPeriod), self.data(), tick);
    self->tail_ = std::move(tail);
    co_return self->tail_.get();
}

void EditorViewModel::tailTick(double time) {
    if (!inTail_ || isRecordingVoiceover_) return;
    double length = timelineLength();
    setCurrentTime(std::min(time, length));
    if (isPlaying_) revealPlayhead();
    if (time >= length - tailEndSlack) {
        if (tail_) tail_->player->pause();
        inTail_ = false;
        setPlaying(false);
        setCurrentTime(length);
    }
}

void EditorViewModel::dropAudioTail() {
    ++tailEpoch_;
    if (tail_) {
        tail_->player->pause();
        tail_->player->removeTimeObserver(tail_->observer);
        tail_.reset();
    }
    inTail_ = false;
}

void EditorViewModel::applyMuting() {
    const bool silent = previewWantsSilence();
    if (player_) player_->setMuted(silent);
    if (tail_) tail_->player->setMuted(silent);
}

QCoro::Task<void> EditorViewModel::rebuildPlayback(bool resumePlaying) {
    return runRebuild(QPointer<EditorViewModel>(this), resumePlaying);
}

QCoro::Task<void> EditorViewModel::runRebuild(QPointer<EditorViewModel> self, bool resumePlaying) {
    if (!self || !self->coordinator_ || !self->player_) co_return;
    self->dropAudioTail();
    double t = self->currentTime_;
    double oldEnd = self->videoEnd();
    std::uint64_t generation = ++self->latestRebuild_;
    ++self->rebuildsInFlight_;
    std::optional<Editor::EditorPlaybackComposition::Result> built;
    try {
        auto making = self->coordinator_->preview().makePlaybackItem(true);
        built = co_await std::move(making);
    } catch (const std::exception& error) {
        if (self) qCWarning(viewModelLog) << "the preview could not be rebuilt:" << error.what();
    }
    if (!self) co_return;
    // Only the newest rebuild installs: an older one finishing late would show a timeline that is gone.
    if (!built || generation != self->latestRebuild_) {
        --self->rebuildsInFlight_;
        co_return;
    }
    double newEnd = built->outputDuration;
    // Still counted as in flight here: the new item reports its start at 0 before the seek moves it.
    if (self->scrubSeeks_) self->scrubSeeks_->cancel();
    self->player_->replaceCurrentItem(std::make_shared<Platform::PlayerItem>(built->item));
    double s = std::clamp(playerAlignedSeconds(std::min(std::max(t, 0.0), oldEnd)), 0.0, std::max(newEnd, 0.0));
    self->player_->seek(playerTime(s));
    --self->rebuildsInFlight_;
    self->installedRebuild_ = generation;
    emit self->previewInstalled(generation);
    self->setCurrentTime(newEnd < t ? std::min(t, self->timelineLength()) : s);
    if (resumePlaying)
        self->resumePlayback();
    else
        self->setPlaying(false);
}

void EditorViewModel::startRecordingSound() {
    if (!coordinator_) return;
    QPointer<EditorViewModel> self(this);
    voiceCleanup_.onCleanedFileReady = [self] {
        if (self) runDetached(self->rebuildPlayback(self->isPlaying_));
    };
    connect(&voiceCleanup_, &Editor::VoiceCleanupJobs::cleanedKeysChanged, this,
            [this] { runDetached(loadCleanedWaveforms()); });
    voiceCleanup_.update(*coordinator_);
    captionJobs_.onTranscriptReady = [self] {
        if (!self) return;
        self->announce();
        self->transcript_->refresh();
        if (self->autosave_) self->autosave_->scheduleSave();
        runDetached(self->rebuildPlayback(self->isPlaying_));
    };
    connect(&captionJobs_, &Editor::CaptionJobs::pendingSourcesChanged, this, [this] { transcript_->refresh(); });
    captionJobs_.update(coordinator_.get());
    runDetached(loadRecordingAudioRoles());
}

// --- Timeline zoom and scroll

void EditorViewModel::setTimelineZoom(double zoom, std::optional<double> anchor) {
    viewport_.setZoom(zoom, anchor ? &*anchor : nullptr, timelineLength(), currentTime_);
    announce();
}

bool EditorViewModel::handleTimelineMagnify(double magnification) {
    if (phase_ != LoadPhase::ready || !timelinePointer_ || !coordinator_ ||
        !(coordinator_->timeline().outputDuration() > 0))
        return false;
    if (!std::isfinite(magnification)) return false;
    double anchor = viewport_.start + timelinePointer_->first * viewport_.span(timelineLength());
    setTimelineZoom((magnification + 1) * viewport_.zoom, anchor);
    return true;
}

void EditorViewModel::stepPlayhead(double step) {
    if (phase_ == LoadPhase::ready) seek(currentTime_ + step);
}

void EditorViewModel::keepTimelineScale() { viewport_.keepScale(timelineLength()); }

void EditorViewModel::clampTimelineView() {
    viewport_.clamp(timelineLength());
    announce();
}

void EditorViewModel::revealPlayhead() {
    TimelineViewport before = viewport_;
    viewport_.reveal(currentTime_, timelineLength());
    if (!(before == viewport_)) announce();
}

// --- Loaders and their queries

std::string EditorViewModel::thumbnailKey(const Editor::EditorClip& clip) {
    // std::llround rounds halves away from zero, as the key's tenths must.
    long long tenths = std::isfinite(clip.sourceStart) ? std::llround(clip.sourceStart * 10) : 0;
    return clip.sourceID.value_or("recording") + "@" + std::to_string(tenths);
}

QCoro::Task<void> EditorViewModel::loadRecordingAudioRoles() {
    if (!coordinator_ || !coordinator_->timeline().recording()) co_return;
    QPointer<EditorViewModel> self(this);
    std::vector<std::optional<std::string>> sources{std::nullopt};
    for (const auto& id : coordinator_->clips().addedSourceIDs()) sources.emplace_back(id);
    for (const auto& source : sources) {
        if (!self || !self->coordinator_ || !self->coordinator_->timeline().recording()) co_return;
        std::string key = Editor::voiceCleanupKey(source);
        if (self->sourceAudioRoles_.count(key)) continue;
        auto loading = self->coordinator_->audio().audioRoles(source);
        Editor::EditorCoordinator::AudioRoles roles = co_await std::move(loading);
        if (!self) co_return;
        self->sourceAudioRoles_[key] = AudioRoles{roles.microphone, roles.systemAudio};
        self->announce();
    }
}

QCoro::Task<void> EditorViewModel::loadSourceWaveforms() {
    if (!coordinator_) return loadSoundLevels({});
    std::vector<std::string> keys{"primary"};
    for (const auto& id : coordinator_->clips().addedSourceIDs()) keys.push_back(id);
    return loadSoundLevels(std::move(keys));
}

QCoro::Task<void> EditorViewModel::loadAudioWaveforms() {
    std::vector<std::string> keys;
    if (coordinator_) {
        std::set<std::string> seen;
        for (const auto& row : {coordinator_->audio().audioClips(), coordinator_->audio().musicClips()})
            for (const auto& clip : row)
                if (seen.insert(clip.sourceID).second) keys.push_back(clip.sourceID);
    }
    return loadSoundLevels(std::move(keys));
}

QCoro::Task<void> EditorViewModel::loadSoundLevels(std::vector<std::string> keys) {
    if (!coordinator_) co_return;
    QPointer<EditorViewModel> self(this);
    for (const auto& key : keys) {
        if (self->soundLevels_.count(key) || self->loadingWaveforms_.count(key)) continue;
        self->loadingWaveforms_.insert(key);
        self->announce();
        auto loading = self->coordinator_->audio().loadSoundLevels(key);
        std::optional<Editor::SourceSoundLevels> levels = co_await std::move(loading);
        if (!self) co_return;
        if (levels) self->soundLevels_[key] = std::move(*levels);
        self->loadingWaveforms_.erase(key);
        self->announce();
    }
    auto cleaned = self->loadCleanedWaveforms();
    co_await std::move(cleaned);
}

QCoro::Task<void> EditorViewModel::loadCleanedWaveforms() {
    if (!coordinator_) co_return;
    QPointer<EditorViewModel> self(this);
    std::set<std::string> keys = voiceCleanup_.cleanedKeys();
    for (const auto& key : keys) {
        auto entry = self->soundLevels_.find(key);
        if (entry == self->soundLevels_.end() || entry->second.cleanedVoice ||
            self->loadingCleanedWaveforms_.count(key))
            continue;
        self->loadingCleanedWaveforms_.insert(key);
        Editor::SourceSoundLevels matching = entry->second;
        auto loading = self->coordinator_->audio().loadCleanedVoiceLevels(key, matching);
        std::optional<std::vector<double>> cleaned = co_await std::move(loading);
        if (!self) co_return;
        auto now = self->soundLevels_.find(key);
        if (cleaned && now != self->soundLevels_.end()) {
            now->second.cleanedVoice = std::move(*cleaned);
            self->announce();
        }
        self->loadingCleanedWaveforms_.erase(key);
    }
}

QCoro::Task<void> EditorViewModel::loadClipThumbnails() {
    if (!coordinator_) co_return;
    QPointer<EditorViewModel> self(this);
    std::vector<Editor::EditorClip> clips = coordinator_->clips().clips();
    for (const auto& clip : clips) {
        std::string key = thumbnailKey(clip);
        if (self->clipThumbnails_.count(key) || self->loadingThumbnails_.count(key)) continue;
        self->loadingThumbnails_.insert(key);
        auto making = self->coordinator_->preview().clipThumbnail(clip.sourceID, clip.sourceStart, thumbnailMaxHeight);
        std::optional<QImage> image = co_await std::move(making);
        if (!self) co_return;
        if (image) {
            self->clipThumbnails_[key] = std::move(*image);
            self->announce();
        }
        self->loadingThumbnails_.erase(key);
    }
}

bool EditorViewModel::isLoadingWaveform(const Editor::EditorClip& clip) const {
    return clip.sourceID && loadingWaveforms_.count(*clip.sourceID);
}

bool EditorViewModel::hasWaveform(const Editor::EditorClip& clip) const {
    auto entry = soundLevels_.find(Editor::voiceCleanupKey(clip.sourceID));
    return entry != soundLevels_.end() && !entry->second.isEmpty();
}

std::optional<QImage> EditorViewModel::thumbnail(const Editor::EditorClip& clip) const {
    auto entry = clipThumbnails_.find(thumbnailKey(clip));
    if (entry == clipThumbnails_.end()) return std::nullopt;
    return entry->second;
}

// --- Voiceover take bridge

void EditorViewModel::beginVoiceoverTake(double start, bool muteProject) {
    if (!std::isfinite(start)) return;
    pausePlayback();
    isRecordingVoiceover_ = true;
    voiceoverMutesProject_ = muteProject;
    applyMuting();
    liveTake_ = LiveTake{start, 0, {}, {}};
    seek(start);
    setPlaying(true);
    if (reachedVideoEnd(start))
        startAudioTail(start);
    else if (player_)
        player_->play();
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
    setCurrentTime(liveTake_->start + duration);
    keepTimelineScale();
    clampTimelineView();
    revealPlayhead();
}

void EditorViewModel::endVoiceoverTake() {
    pausePlayback();
    isRecordingVoiceover_ = false;
    applyMuting();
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
        provisional.duration = static_cast<double>(provisional.voice.size()) / takeLevelsPerSecond;
        self->soundLevels_[plan.sourceID] = std::move(provisional);
    }
    self->liveTake_.reset();
    self->activeTab_ = EditorInspectorTab::sound;
    self->afterEdit();
    auto loading = self->coordinator_->audio().loadSoundLevels(plan.sourceID);
    std::optional<Editor::SourceSoundLevels> levels = co_await std::move(loading);
    if (!self) co_return std::nullopt;
    if (levels) {
        self->soundLevels_[plan.sourceID] = std::move(*levels);
        self->announce();
    }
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
        }
    }
    if (!self || !self->coordinator_) co_return std::nullopt;
    for (const auto& clip : self->coordinator_->audio().audioClips())
        if (clip.id == *clipID) co_return clip;
    co_return std::nullopt;
}

} // namespace App
