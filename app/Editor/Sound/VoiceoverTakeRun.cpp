#include "app/Editor/Sound/VoiceoverTakeRun.h"

#include "CaptureEngine/Voiceover/VoiceoverRecorder.h"
#include "Platform/foundation/Async.h"
#include "app/Common/Detached.h"
#include "app/Editor/Sound/VoiceoverEditor.h"
#include "app/Editor/Sound/VoiceoverMicChain.h"
#include "app/Editor/Sound/VoiceoverTexts.h"

#include <QCoroSignal>

#include <filesystem>
#include <system_error>
#include <vector>

namespace App {

namespace {

std::string ellipsisText() { return "\u2026"; }

std::string countdownStatus(int seconds) { return "Starting in " + std::to_string(seconds) + ellipsisText(); }

} // namespace

VoiceoverTakeRun::VoiceoverTakeRun(VoiceoverMicChain& microphone, std::shared_ptr<VoiceoverEditor> editor,
                                   QObject* parent)
    : QObject(parent), microphone_(microphone), editor_(std::move(editor)) {
    ticker_.setInterval(1000 / tickHz);
    connect(&ticker_, &QTimer::timeout, this, &VoiceoverTakeRun::tick);
    countdownTimer_.setInterval(1000);
    connect(&countdownTimer_, &QTimer::timeout, this, &VoiceoverTakeRun::countdownStep);
    connect(&microphone, &VoiceoverMicChain::takeEndedByItself, this, &VoiceoverTakeRun::takeEndedByItself);
}

void VoiceoverTakeRun::setPhase(VoiceoverPhase phase) {
    phase_ = phase;
    microphone_.setTakeUnderWay(phase.kind != VoiceoverPhase::Kind::idle);
    emit changed();
}

void VoiceoverTakeRun::setStatus(std::string status) {
    status_ = std::move(status);
    emit changed();
}

void VoiceoverTakeRun::setMuteProject(bool mute) {
    if (phase_.kind != VoiceoverPhase::Kind::idle || muteProject_ == mute) return;
    muteProject_ = mute;
    emit changed();
}

// --- Record button and countdown

void VoiceoverTakeRun::recordButton() {
    switch (phase_.kind) {
    case VoiceoverPhase::Kind::idle:
        startCountdown();
        break;
    case VoiceoverPhase::Kind::countdown:
        cancelCountdown();
        break;
    case VoiceoverPhase::Kind::recording:
        runDetached(stop());
        break;
    case VoiceoverPhase::Kind::saving:
        break;
    }
}

void VoiceoverTakeRun::stopFromKey() {
    if (phase_.kind == VoiceoverPhase::Kind::countdown)
        cancelCountdown();
    else if (phase_.kind == VoiceoverPhase::Kind::recording)
        runDetached(stop());
}

void VoiceoverTakeRun::startCountdown() {
    if (!microphone_.hasInput() || microphone_.micError() || !editor_->ready()) return;
    warning_.reset();
    editor_->setLocked(true);
    countdownLeft_ = countdownSeconds;
    setPhase(VoiceoverPhase::countdown(countdownLeft_));
    setStatus(countdownStatus(countdownLeft_));
    countdownTimer_.start();
}

void VoiceoverTakeRun::countdownStep() {
    if (phase_.kind != VoiceoverPhase::Kind::countdown) {
        countdownTimer_.stop();
        return;
    }
    if (--countdownLeft_ > 0) {
        setPhase(VoiceoverPhase::countdown(countdownLeft_));
        setStatus(countdownStatus(countdownLeft_));
        return;
    }
    countdownTimer_.stop();
    runDetached(beginTake(QPointer<VoiceoverTakeRun>(this)));
}

void VoiceoverTakeRun::cancelCountdown() {
    countdownTimer_.stop();
    setPhase({});
    setStatus("Not started");
    editor_->setLocked(false);
}

// --- The take

QCoro::Task<void> VoiceoverTakeRun::beginTake(QPointer<VoiceoverTakeRun> self) {
    // The recorder the take begins on: a restart of the input after a cancelled countdown must not be taken for it.
    std::shared_ptr<CaptureEngine::VoiceoverRecorder> recorder = self->microphone_.recorder();
    std::optional<Editor::VoiceoverTakePlan> planned;
    std::optional<std::string> failure;
    try {
        if (recorder) planned = self->editor_->planTake();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!planned && !failure) {
        self->cancelCountdown();
        co_return;
    }
    const Editor::VoiceoverTakePlan plan = planned.value_or(Editor::VoiceoverTakePlan{});
    if (!failure) {
        // The recorder writes the marker and creates the take's file: disk work, on the pool.
        auto job = [recorder, plan]() -> std::optional<std::string> {
            try {
                recorder->beginTake(plan.fileURL, plan.markerURL, plan.markerData);
                return std::nullopt;
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
        };
        auto beginning = Platform::runInPool(std::move(job));
        failure = co_await std::move(beginning);
        if (!self) co_return;
    }
    // A countdown cancelled while the file was being made: the take that just began ends unrecorded, and one that
    // could not begin (the input restarting at the cancel, say) is no news to someone who cancelled it.
    if (self->phase_.kind != VoiceoverPhase::Kind::countdown) {
        if (failure) co_return;
        auto abandoning = abandonTake(recorder, plan);
        co_await std::move(abandoning);
        co_return;
    }
    if (failure) {
        self->cancelCountdown();
        self->warning_ = failure;
        emit self->changed();
        co_return;
    }
    self->plan_ = plan;
    self->recorder_ = recorder;
    self->levelsShown_ = 0;
    self->setPhase({VoiceoverPhase::Kind::recording, 0});
    self->setStatus("Recording " + plan.name);
    self->elapsed_ = 0;
    self->editor_->beginTake(plan.start, self->muteProject_);
    self->ticker_.start();
}

QCoro::Task<void> VoiceoverTakeRun::abandonTake(std::shared_ptr<CaptureEngine::VoiceoverRecorder> recorder,
                                                Editor::VoiceoverTakePlan plan) {
    auto stopping = recorder->stopTake();
    co_await std::move(stopping);
    auto removing = Platform::runInPool([plan] {
        std::error_code ignored;
        std::filesystem::remove(plan.markerURL, ignored);
        std::filesystem::remove(plan.fileURL, ignored);
    });
    co_await std::move(removing);
}

void VoiceoverTakeRun::tick() {
    if (phase_.kind != VoiceoverPhase::Kind::recording || !recorder_) return;
    elapsed_ = recorder_->takeDuration();
    std::vector<float> levels = recorder_->takeLevels(levelsShown_);
    levelsShown_ += static_cast<int>(levels.size());
    editor_->advanceTake(elapsed_, levels);
    emit changed();
}

QCoro::Task<void> VoiceoverTakeRun::stop() {
    std::shared_ptr<CaptureEngine::VoiceoverRecorder> recorder = recorder_;
    if (phase_.kind != VoiceoverPhase::Kind::recording || !recorder) co_return;
    QPointer<VoiceoverTakeRun> self(this);
    setPhase({VoiceoverPhase::Kind::saving, 0});
    setStatus("Saving" + ellipsisText());
    ticker_.stop();
    auto stopping = recorder->stopTake();
    std::optional<CaptureEngine::VoiceoverTakeResult> result = co_await std::move(stopping);
    if (!self) co_return;
    auto finishing = finish(self, result);
    co_await std::move(finishing);
}

void VoiceoverTakeRun::takeEndedByItself(CaptureEngine::VoiceoverTakeResult result) {
    if (phase_.kind != VoiceoverPhase::Kind::recording) return;
    setPhase({VoiceoverPhase::Kind::saving, 0});
    ticker_.stop();
    runDetached(finish(QPointer<VoiceoverTakeRun>(this), std::move(result)));
}

QCoro::Task<void> VoiceoverTakeRun::finish(QPointer<VoiceoverTakeRun> self,
                                           std::optional<CaptureEngine::VoiceoverTakeResult> result) {
    std::shared_ptr<VoiceoverEditor> editor = self->editor_;
    self->recorder_.reset();
    if (!self->plan_ || !editor->exists()) {
        self->setPhase({});
        emit self->takeFinished();
        co_return;
    }
    Editor::VoiceoverTakePlan plan = *self->plan_;
    self->plan_.reset();
    editor->endTake();
    auto committing = editor->commitTake(plan);
    std::optional<Editor::EditorAudioClip> clip = co_await std::move(committing);
    if (!self) co_return;
    if (clip && editor->exists()) {
        editor->seek(clip->end);
        self->setStatus("Saved as " + plan.name);
    } else {
        auto removing = Platform::runInPool([marker = plan.markerURL] {
            std::error_code ignored;
            std::filesystem::remove(marker, ignored);
        });
        co_await std::move(removing);
        if (!self) co_return;
        self->setStatus("Nothing was recorded");
    }
    self->elapsed_ = 0;
    self->warning_ = VoiceoverTexts::explain(result, clip.has_value());
    editor->setLocked(false);
    self->setPhase({});
    emit self->takeFinished();
}

QCoro::Task<void> VoiceoverTakeRun::endBeforeClose() {
    QPointer<VoiceoverTakeRun> self(this);
    if (phase_.kind == VoiceoverPhase::Kind::countdown) cancelCountdown();
    if (phase_.kind == VoiceoverPhase::Kind::recording) {
        auto stopping = stop();
        co_await std::move(stopping);
        if (!self) co_return;
    }
    // A take the user stopped a moment ago is still being committed: the input stays until it is in the project.
    if (self->phase_.kind == VoiceoverPhase::Kind::saving) {
        auto finished = qCoro(self.data(), &VoiceoverTakeRun::takeFinished);
        co_await std::move(finished);
    }
}

} // namespace App
