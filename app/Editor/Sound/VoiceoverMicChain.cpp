#include "app/Editor/Sound/VoiceoverMicChain.h"

#include "CaptureEngine/Voiceover/VoiceoverMic.h"
#include "CaptureEngine/Voiceover/VoiceoverRecorder.h"
#include "Platform/audio/AudioDevices.h"
#include "Platform/foundation/Async.h"
#include "app/Common/Detached.h"
#include "app/Common/OnMainThread.h"
#include "app/Common/Preferences.h"
#include "app/Common/UserDefaults.h"
#include "app/Editor/Sound/VoiceoverTexts.h"

#include <QCoroSignal>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace App {

namespace {

// The recorder ends a take by itself when the disk holds less than this.
constexpr int64_t diskFloorBytes = 2'000'000'000;

} // namespace

// A microphone input opened on the pool, or why it could not be.
struct VoiceoverMicChain::Started {
    std::shared_ptr<CaptureEngine::VoiceoverMic> mic;
    std::shared_ptr<CaptureEngine::VoiceoverRecorder> recorder;
    std::string micName;
    std::optional<std::string> micID;
    bool echoActive = false;
    std::optional<std::string> defaultName;
    std::optional<std::string> error;
};

VoiceoverMicChain::VoiceoverMicChain(QObject* parent) : QObject(parent) {
    settings_.micID = Preferences::defaultMicID(*UserDefaults::standard());
}

// The recorder finishes a running take by itself when dropped.
VoiceoverMicChain::~VoiceoverMicChain() = default;

void VoiceoverMicChain::open() { isOpen_ = true; }

void VoiceoverMicChain::close() { isOpen_ = false; }

// --- The chain of restarts

void VoiceoverMicChain::reload() {
    ++restartsQueued_;
    if (chainRunning_) return;
    chainRunning_ = true;
    runDetached(runMicChain(QPointer<VoiceoverMicChain>(this)));
}

QCoro::Task<void> VoiceoverMicChain::runMicChain(QPointer<VoiceoverMicChain> self) {
    // Requests that pile up while one restart runs are served by one more restart: it opens the settings of then.
    while (self && self->restartsQueued_ > 0) {
        self->restartsQueued_ = 0;
        auto restarting = self->restartMic();
        co_await std::move(restarting);
    }
    if (!self) co_return;
    self->chainRunning_ = false;
    emit self->micChainIdle();
}

QCoro::Task<void> VoiceoverMicChain::restartMic() {
    if (!isOpen_) co_return;
    if (takeUnderWay_) {
        restartAfterTake_ = true;
        co_return;
    }
    QPointer<VoiceoverMicChain> self(this);
    auto dropping = dropInput();
    co_await std::move(dropping);
    if (!self) co_return;
    auto starting = self->startMic();
    co_await std::move(starting);
}

QCoro::Task<void> VoiceoverMicChain::dropInput() {
    // Forgotten before it stops: no take counts in on it meanwhile, and an input started meanwhile (by the restart
    // of a panel reopened while it closed) is not the one dropped once the stop is over.
    std::shared_ptr<CaptureEngine::VoiceoverRecorder> recorder = std::exchange(recorder_, nullptr);
    micID_.reset();
    if (!recorder) co_return;
    auto stopping = recorder->stopInput();
    co_await std::move(stopping);
}

QCoro::Task<void> VoiceoverMicChain::startMic() {
    if (!isOpen_) co_return;
    QPointer<VoiceoverMicChain> self(this);
    micError_.reset();
    emit changed();
    auto job = [self, settings = settings_] {
        Started started;
        try {
            started.mic = std::make_shared<CaptureEngine::VoiceoverMic>(settings.micID, settings.echoReduction);
            started.recorder = std::make_shared<CaptureEngine::VoiceoverRecorder>(
                started.mic, diskFloorBytes, &CaptureEngine::VoiceoverRecorder::volumeFreeBytes);
            started.recorder->setInputGain(float(settings.inputVolume / 100));
            started.recorder->setOnLevel([self](float peak) {
                onMainThread(self, [peak](VoiceoverMicChain& chain) {
                    if (chain.level_.hear(peak)) emit chain.changed();
                });
            });
            started.recorder->setOnTakeEnded([self](CaptureEngine::VoiceoverTakeResult result) {
                onMainThread(self, [result](VoiceoverMicChain& chain) { emit chain.takeEndedByItself(result); });
            });
            started.recorder->setOnInputLost(
                [self](std::string) { onMainThread(self, [](VoiceoverMicChain& chain) { chain.inputLost(); }); });
            started.micName = started.mic->deviceName().value_or("No microphone");
            started.micID = started.mic->deviceID();
            started.recorder->startInput();
            started.echoActive = started.mic->echoReductionActive();
            auto snapshot = Platform::audioDeviceSnapshot();
            if (snapshot.defaultInputId)
                if (const auto* device = snapshot.input(*snapshot.defaultInputId)) started.defaultName = device->name;
        } catch (const std::exception& error) {
            started.error = error.what();
        }
        return started;
    };
    auto opening = Platform::runInPool(std::move(job));
    Started started = co_await std::move(opening);
    if (!self) co_return;
    self->micName_ = started.micName.empty() ? "No microphone" : started.micName;
    self->micID_.reset();
    self->micNote_.reset();
    if (started.error || !self->isOpen_) {
        // A start that failed, or one that finished after the panel closed, keeps nothing.
        if (started.error) self->micError_ = started.error;
        self->level_.reset();
        emit self->changed();
        if (started.recorder && !started.error) {
            auto stopping = started.recorder->stopInput();
            co_await std::move(stopping);
        }
        co_return;
    }
    self->recorder_ = std::move(started.recorder);
    self->micID_ = std::move(started.micID);
    self->micNote_ = VoiceoverTexts::echoNote(self->settings_.echoReduction, started.echoActive, self->micName_,
                                              started.defaultName);
    emit self->changed();
}

QCoro::Task<void> VoiceoverMicChain::stopInput() {
    QPointer<VoiceoverMicChain> self(this);
    if (chainRunning_) {
        auto idle = qCoro(this, &VoiceoverMicChain::micChainIdle);
        co_await std::move(idle);
        // Reopened meanwhile: the restart just served started the input the panel shows now.
        if (!self || self->isOpen_) co_return;
    }
    auto dropping = self->dropInput();
    co_await std::move(dropping);
    if (!self) co_return;
    self->level_.reset();
    emit self->changed();
}

// --- A lost input and a take under way

void VoiceoverMicChain::inputLost() {
    level_.reset();
    emit changed();
    if (!takeUnderWay_)
        reload();
    else
        restartAfterTake_ = true;
}

// However the take ends (cancelled, never begun, finished), a restart that waited for it starts now.
void VoiceoverMicChain::setTakeUnderWay(bool underWay) {
    takeUnderWay_ = underWay;
    if (!underWay && std::exchange(restartAfterTake_, false)) reload();
}

// --- Settings

void VoiceoverMicChain::selectMic(const std::string& deviceID) {
    if (takeUnderWay_ || settings_.micID == deviceID) return;
    settings_.micID = deviceID;
    emit changed();
    reload();
}

void VoiceoverMicChain::setEchoReduction(bool on) {
    if (takeUnderWay_ || settings_.echoReduction == on) return;
    settings_.echoReduction = on;
    emit changed();
    reload();
}

void VoiceoverMicChain::setInputVolume(double percent) {
    if (std::isnan(percent)) return;
    settings_.inputVolume = std::clamp(percent, 0.0, 100.0);
    if (recorder_) recorder_->setInputGain(float(settings_.inputVolume / 100));
    emit changed();
}

} // namespace App
