#include "app/Editor/Model/EditorPlaybackModel.h"

#include "Editor/Media/AudioTrackPlayback.h"
#include "Editor/Media/EditorPlaybackComposition.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"

#include <algorithm>
#include <cmath>

namespace App {

namespace {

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

Platform::MediaTime playerTime(double seconds) {
    return Platform::MediaTime::makeWithSeconds(seconds, playerTimescale);
}

// The first time the player can stand at, at or after `seconds`. The playhead is set to it, not to `seconds`: a
// seek to a time between two of the player's ticks lands before it, and the playhead would step back when the
// player next reports where it is.
double playerAlignedSeconds(double seconds) { return std::ceil(seconds * playerTimescale - 1e-6) / playerTimescale; }

} // namespace

// The player of the voice and music rows past the video's end, with the files it reads.
struct EditorPlaybackModel::AudioTail {
    Editor::AudioTrackPlayback playback;
    std::unique_ptr<Platform::Player> player;
    int observer = 0;
};

EditorPlaybackModel::EditorPlaybackModel(Editor::EditorCoordinator* coordinator,
                                         std::unique_ptr<Platform::Player> player, bool ready, double currentTime,
                                         Timeline timeline, QObject* parent)
    : QObject(parent), coordinator_(coordinator), player_(std::move(player)), ready_(ready),
      timeline_(std::move(timeline)), currentTime_(std::isfinite(currentTime) ? currentTime : 0) {
    if (!player_) return;
    if (currentTime_ > 0) player_->seek(playerTime(currentTime_));
    observe(*player_);
    scrubSeeks_ =
        std::make_unique<ScrubSeeks>([player = player_.get()](Platform::MediaTime time) { player->seek(time); });
    connect(player_.get(), &Platform::Player::pictureShown, this, [this] { scrubSeeks_->pictureShown(); });
}

EditorPlaybackModel::~EditorPlaybackModel() { dropAudioTail(); }

void EditorPlaybackModel::setPlaying(bool playing) {
    if (isPlaying_ == playing) return;
    isPlaying_ = playing;
    emit changed();
}

void EditorPlaybackModel::setMuted(bool muted) {
    isMuted_ = muted;
    applyMuting();
    emit changed();
}

void EditorPlaybackModel::setCurrentTime(double time) {
    if (currentTime_ == time) return;
    currentTime_ = time;
    emit changed();
}

void EditorPlaybackModel::placePlayhead(double time) {
    if (std::isfinite(time)) setCurrentTime(time);
}

bool EditorPlaybackModel::previewWantsSilence() const { return isMuted_ || (isRecordingTake_ && takeMutesProject_); }

Platform::Player* EditorPlaybackModel::tailPlayer() const { return tail_ ? tail_->player.get() : nullptr; }

double EditorPlaybackModel::videoEnd() const { return coordinator_ ? coordinator_->timeline().outputDuration() : 0; }

bool EditorPlaybackModel::reachedVideoEnd(double time) const { return time >= videoEnd() - videoEndSlack; }

// --- The player's time

void EditorPlaybackModel::observe(Platform::Player& player) {
    QPointer<EditorPlaybackModel> self(this);
    auto deliver = [self](Platform::MediaTime time) {
        if (self) self->observePreview(time.seconds());
    };
    timeObserver_ = player.addPeriodicTimeObserver(playerTime(observerPeriod), this, deliver);
}

void EditorPlaybackModel::observePreview(double time) {
    // While any rebuild is in flight the player may be showing an item that is about to go, or a new one from 0
    // before its seek: neither says where the playhead is.
    if (isRebuilding() || inTail_) return;
    if (isRecordingTake_) {
        if (isPlaying_ && reachedVideoEnd(time)) startAudioTail(std::max(videoEnd(), currentTime_));
        return;
    }
    if (!isPlaying_ && currentTime_ > videoEnd() + pastVideoEnd) return;
    setCurrentTime(time);
    if (isPlaying_) timeline_.revealPlayhead();
    if (isPlaying_ && reachedVideoEnd(time)) {
        if (timeline_.length() > videoEnd() + shortestTail)
            startAudioTail(videoEnd());
        else
            setPlaying(false);
    }
}

// --- Playing, pausing and seeking

void EditorPlaybackModel::togglePlay() {
    if (!player_ || !ready_ || isRecordingTake_) return;
    if (isPlaying_) {
        pause();
        return;
    }
    if (currentTime_ >= timeline_.length() - restartNearEnd) seek(0);
    resume();
}

void EditorPlaybackModel::pause() {
    if (player_) player_->pause();
    if (tail_) tail_->player->pause();
    inTail_ = false;
    setPlaying(false);
}

void EditorPlaybackModel::resume() {
    if (!player_) return;
    setPlaying(true);
    if (reachedVideoEnd(currentTime_)) {
        player_->pause();
        startAudioTail(currentTime_);
    } else {
        player_->play();
    }
}

void EditorPlaybackModel::scrub(double time) {
    if (std::isnan(time)) return;
    if (!scrubSeeks_ || isPlaying_ || isRecordingTake_) return seek(time);
    double t = std::clamp(playerAlignedSeconds(time), 0.0, std::max(timeline_.length(), 0.0));
    setCurrentTime(t);
    timeline_.revealPlayhead();
    scrubSeeks_->request(playerTime(std::min(t, videoEnd())));
}

void EditorPlaybackModel::seek(double time) {
    if (std::isnan(time)) return;
    // Where this seek goes decides; a scrub's time still waiting would take the player elsewhere after it.
    if (scrubSeeks_) scrubSeeks_->cancel();
    double t = std::clamp(playerAlignedSeconds(time), 0.0, std::max(timeline_.length(), 0.0));
    setCurrentTime(t);
    timeline_.revealPlayhead();
    if (player_) player_->seek(playerTime(std::min(t, videoEnd())));
    if (!isPlaying_ || isRecordingTake_) return;
    if (reachedVideoEnd(t)) {
        if (player_) player_->pause();
        startAudioTail(t);
    } else if (inTail_) {
        if (tail_) tail_->player->pause();
        inTail_ = false;
        if (player_) player_->play();
    }
}

void EditorPlaybackModel::stepPlayhead(double step) {
    if (ready_) seek(currentTime_ + step);
}

// --- The audio tail

void EditorPlaybackModel::startAudioTail(double time) {
    if (inTail_ && !tail_) return; // a hand-over is already under way
    inTail_ = true;
    runDetached(handOverToTail(QPointer<EditorPlaybackModel>(this), time));
}

QCoro::Task<void> EditorPlaybackModel::handOverToTail(QPointer<EditorPlaybackModel> self, double time) {
    std::uint64_t epoch = self->tailEpoch_;
    auto building = self->audioTail();
    AudioTail* tail = co_await std::move(building);
    if (!self) co_return;
    // A rebuild came first: this hand-over belonged to a timeline that is gone, and the rebuild decides what plays.
    if (epoch != self->tailEpoch_) co_return;
    if (!tail) {
        if (!self->isRecordingTake_) {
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

QCoro::Task<EditorPlaybackModel::AudioTail*> EditorPlaybackModel::audioTail() {
    if (tail_) co_return tail_.get();
    if (!coordinator_) co_return nullptr;
    QPointer<EditorPlaybackModel> self(this);
    std::uint64_t epoch = tailEpoch_;
    std::optional<Editor::AudioTrackPlayback> playback;
    try {
        auto making = coordinator_->voiceover().makeAudioTrackPlayback();
        playback = co_await std::move(making);
    } catch (const std::exception& error) {
        qCWarning(appEditorLog) << "the audio past the video's end cannot play:" << error.what();
    }
    // A tail built for an older timeline is never kept: the next hand-over builds one for the current timeline.
    if (!self || epoch != self->tailEpoch_ || !playback) co_return nullptr;
    if (self->tail_) co_return self->tail_.get(); // a hand-over that started meanwhile built one for this timeline
    auto tail = std::make_unique<AudioTail>(AudioTail{std::move(*playback), nullptr, 0});
    tail->player = std::make_unique<Platform::Player>();
    tail->player->setMuted(self->previewWantsSilence());
    tail->player->replaceCurrentItem(std::make_shared<Platform::PlayerItem>(std::move(tail->playback.item)));
    auto tick = [self](Platform::MediaTime time) {
        if (self) self->tailTick(time.seconds());
    };
    tail->observer = tail->player->addPeriodicTimeObserver(playerTime(observerPeriod), self.data(), tick);
    self->tail_ = std::move(tail);
    co_return self->tail_.get();
}

void EditorPlaybackModel::tailTick(double time) {
    if (!inTail_ || isRecordingTake_) return;
    double length = timeline_.length();
    setCurrentTime(std::min(time, length));
    if (isPlaying_) timeline_.revealPlayhead();
    if (time >= length - tailEndSlack) {
        if (tail_) tail_->player->pause();
        inTail_ = false;
        setPlaying(false);
        setCurrentTime(length);
    }
}

void EditorPlaybackModel::dropAudioTail() {
    ++tailEpoch_;
    if (tail_) {
        tail_->player->pause();
        tail_->player->removeTimeObserver(tail_->observer);
        tail_.reset();
    }
    inTail_ = false;
}

void EditorPlaybackModel::applyMuting() {
    const bool silent = previewWantsSilence();
    if (player_) player_->setMuted(silent);
    if (tail_) tail_->player->setMuted(silent);
}

// --- Rebuilds

QCoro::Task<void> EditorPlaybackModel::rebuild(bool resumePlaying) {
    return runRebuild(QPointer<EditorPlaybackModel>(this), resumePlaying);
}

QCoro::Task<void> EditorPlaybackModel::runRebuild(QPointer<EditorPlaybackModel> self, bool resumePlaying) {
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
        if (self) qCWarning(appEditorLog) << "the preview could not be rebuilt:" << error.what();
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
    self->player_->replaceCurrentItem(std::make_shared<Platform::PlayerItem>(std::move(built->item)));
    double s = std::clamp(playerAlignedSeconds(std::min(std::max(t, 0.0), oldEnd)), 0.0, std::max(newEnd, 0.0));
    self->player_->seek(playerTime(s));
    --self->rebuildsInFlight_;
    self->installedRebuild_ = generation;
    emit self->previewInstalled(generation);
    self->setCurrentTime(newEnd < t ? std::min(t, self->timeline_.length()) : s);
    if (resumePlaying)
        self->resume();
    else
        self->setPlaying(false);
}

// --- A voiceover take

void EditorPlaybackModel::beginTake(double start, bool muteProject) {
    if (!std::isfinite(start)) return;
    pause();
    isRecordingTake_ = true;
    takeMutesProject_ = muteProject;
    applyMuting();
    seek(start);
    setPlaying(true);
    if (reachedVideoEnd(start))
        startAudioTail(start);
    else if (player_)
        player_->play();
}

void EditorPlaybackModel::endTake() {
    pause();
    isRecordingTake_ = false;
    applyMuting();
    emit changed();
}

} // namespace App
