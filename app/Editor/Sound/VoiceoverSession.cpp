#include "app/Editor/Sound/VoiceoverSession.h"

#include "CaptureEngine/VoiceoverMic.h"
#include "CaptureEngine/VoiceoverRecorder.h"
#include "Platform/audio/AudioDevices.h"
#include "Platform/audio/MicrophoneWatch.h"
#include "Platform/foundation/Async.h"
#include "app/Common/AppLog.h"
#include "app/Common/Detached.h"
#include "app/Common/Preferences.h"
#include "app/Common/UserDefaults.h"
#include "app/Editor/Model/EditorViewModel.h"

#include <QCoreApplication>
#include <QCoroSignal>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace App {

namespace {

constexpr double meterFloorDB = -45;
constexpr double meterRangeDB = 35;
constexpr double levelFall = 0.82;
constexpr float silentPeakDB = -120;
constexpr float unheardDB = -50;

std::string ellipsisText() { return "\u2026"; }

// Hands work from the recorder's or the sound server's thread to the main thread; nothing once the session is gone.
template <typename Work>
void onMainThread(QPointer<VoiceoverSession> session, Work work) {
    QMetaObject::invokeMethod(
        qApp,
        [session, work = std::move(work)]() mutable {
            if (session) work(*session);
        },
        Qt::QueuedConnection);
}

std::vector<MicLevelMonitor::MicDevice> listDevices() {
    try {
        return MicLevelMonitor::enumerateDevices();
    } catch (const std::exception& error) {
        qCWarning(appEditorLog, "microphones not listed: %s", error.what());
        return {};
    }
}

} // namespace

// A microphone input opened on the pool, or why it could not be.
struct VoiceoverSession::Started {
    std::shared_ptr<CaptureEngine::VoiceoverMic> mic;
    std::shared_ptr<CaptureEngine::VoiceoverRecorder> recorder;
    std::string micName;
    bool echoActive = false;
    std::optional<std::string> defaultName;
    std::optional<std::string> error;
};

VoiceoverSession::VoiceoverSession(EditorViewModel& viewModel, QObject* parent)
    : QObject(parent), viewModel_(&viewModel), selectedMicID_(Preferences::defaultMicID(*UserDefaults::standard())) {
    ticker_.setInterval(1000 / tickHz);
    connect(&ticker_, &QTimer::timeout, this, &VoiceoverSession::tick);
    countdownTimer_.setInterval(1000);
    connect(&countdownTimer_, &QTimer::timeout, this, &VoiceoverSession::countdownStep);
}

VoiceoverSession::~VoiceoverSession() {
    // The recorder finishes a running take by itself when dropped; the device watch stops on the pool, since its
    // destructor waits for the sound server's thread.
    Platform::releaseMicrophoneWatch(std::move(deviceEvents_));
}

// --- Published state

void VoiceoverSession::setPhase(Phase phase) {
    phase_ = phase;
    announce();
}

void VoiceoverSession::setStatus(std::string status) {
    status_ = std::move(status);
    announce();
}

void VoiceoverSession::setMuteProject(bool mute) {
    if (phase_.kind != Phase::Kind::idle || muteProject_ == mute) return;
    muteProject_ = mute;
    announce();
}

bool VoiceoverSession::chosenMicDisconnected() const {
    if (!selectedMicID_) return false;
    return std::none_of(devices_.begin(), devices_.end(),
                        [this](const MicLevelMonitor::MicDevice& device) { return device.id == *selectedMicID_; });
}

void VoiceoverSession::showPreview(const Preview& preview) {
    phase_ = preview.phase;
    status_ = preview.status;
    warning_ = preview.warning;
    micError_ = preview.micError;
    micNote_ = preview.micNote;
    level_ = preview.level;
    elapsed_ = preview.elapsed;
    devices_ = preview.devices;
    micName_ = preview.micName;
    selectedMicID_ = preview.selectedMicID;
    inputVolume_ = preview.inputVolume;
    echoReduction_ = preview.echoReduction;
    muteProject_ = preview.muteProject;
    announce();
}

// --- Opening, devices and the microphone chain

void VoiceoverSession::open() {
    if (isOpen_) return;
    isOpen_ = true;
    auto opening = [](QPointer<VoiceoverSession> self) -> QCoro::Task<void> {
        auto listing = Platform::runInPool(&listDevices);
        auto devices = co_await std::move(listing);
        if (!self || !self->isOpen_) co_return;
        self->devices_ = std::move(devices);
        self->announce();
        self->watchDevices();
        self->reloadMic();
    };
    runDetached(opening(QPointer<VoiceoverSession>(this)));
}

void VoiceoverSession::watchDevices() {
    const uint64_t generation = ++watchGeneration_;
    QPointer<VoiceoverSession> self(this);
    auto changed = [self] { onMainThread(self, [](VoiceoverSession& session) { session.refreshDevices(); }); };
    auto watch = [](QPointer<VoiceoverSession> session, uint64_t generation,
                    std::function<void()> changed) -> QCoro::Task<void> {
        auto opening = Platform::watchMicrophones(std::move(changed));
        auto events = co_await std::move(opening);
        // A watch that arrives after the session closed (or reopened) is dropped.
        if (session && session->isOpen_ && generation == session->watchGeneration_)
            session->deviceEvents_ = std::move(events);
        else
            Platform::releaseMicrophoneWatch(std::move(events));
    };
    runDetached(watch(self, generation, std::move(changed)));
}

void VoiceoverSession::refreshDevices() {
    auto listing = [](QPointer<VoiceoverSession> self) -> QCoro::Task<void> {
        auto reading = Platform::runInPool(&listDevices);
        auto devices = co_await std::move(reading);
        if (self && self->isOpen_) self->devicesChanged(std::move(devices));
    };
    runDetached(listing(QPointer<VoiceoverSession>(this)));
}

void VoiceoverSession::devicesChanged(std::vector<MicLevelMonitor::MicDevice> devices) {
    auto ids = [](const std::vector<MicLevelMonitor::MicDevice>& list) {
        std::vector<std::string> result;
        for (const auto& device : list) result.push_back(device.id);
        return result;
    };
    const bool differ = ids(devices_) != ids(devices);
    devices_ = std::move(devices);
    announce();
    if (differ) reloadMic();
}

void VoiceoverSession::reloadMic() {
    ++restartsQueued_;
    if (chainRunning_) return;
    chainRunning_ = true;
    runDetached(runMicChain(QPointer<VoiceoverSession>(this)));
}

QCoro::Task<void> VoiceoverSession::runMicChain(QPointer<VoiceoverSession> self) {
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

QCoro::Task<void> VoiceoverSession::restartMic() {
    if (!isOpen_) co_return;
    if (phase_.kind != Phase::Kind::idle) {
        restartAfterTake_ = true;
        co_return;
    }
    QPointer<VoiceoverSession> self(this);
    if (recorder_) {
        auto recorder = recorder_;
        auto stopping = recorder->stopInput();
        co_await std::move(stopping);
        if (!self) co_return;
    }
    self->recorder_.reset();
    self->mic_.reset();
    auto starting = self->startMic();
    co_await std::move(starting);
}

QCoro::Task<void> VoiceoverSession::startMic() {
    if (!isOpen_) co_return;
    QPointer<VoiceoverSession> self(this);
    micError_.reset();
    announce();
    auto job = [self, preferred = selectedMicID_, echo = echoReduction_, gain = float(inputVolume_ / 100)] {
        Started started;
        try {
            started.mic = std::make_shared<CaptureEngine::VoiceoverMic>(preferred, echo);
            started.recorder = std::make_shared<CaptureEngine::VoiceoverRecorder>(
                started.mic, diskFloorBytes, &CaptureEngine::VoiceoverRecorder::volumeFreeBytes);
            started.recorder->setInputGain(gain);
            started.recorder->setOnLevel(
                [self](float peak) { onMainThread(self, [peak](VoiceoverSession& s) { s.meter(peak); }); });
            started.recorder->setOnTakeEnded([self](CaptureEngine::VoiceoverTakeResult result) {
                onMainThread(self, [result](VoiceoverSession& s) { s.takeEndedByItself(result); });
            });
            started.recorder->setOnInputLost(
                [self](std::string) { onMainThread(self, [](VoiceoverSession& s) { s.inputLost(); }); });
            started.micName = started.mic->deviceName().value_or("No microphone");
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
    self->micNote_.reset();
    if (started.error || !self->isOpen_) {
        // A start that failed, or one that finished after the panel closed, keeps nothing.
        if (started.error) self->micError_ = started.error;
        self->level_ = 0;
        self->announce();
        if (started.recorder && !started.error) {
            auto stopping = started.recorder->stopInput();
            co_await std::move(stopping);
        }
        co_return;
    }
    self->mic_ = std::move(started.mic);
    self->recorder_ = std::move(started.recorder);
    self->micNote_ = echoNote(self->echoReduction_, started.echoActive, self->micName_, started.defaultName);
    self->announce();
}

// --- Metering and a lost input

double VoiceoverSession::meterValue(float peak) {
    const double db = peak > 0 ? 20 * std::log10(double(peak)) : double(silentPeakDB);
    const double value = (db - meterFloorDB) / meterRangeDB;
    if (std::isnan(value)) return 0;
    return std::max(std::min(value, 1.0), 0.0);
}

double VoiceoverSession::nextLevel(double current, double value) {
    if (value > current) return value;
    return (1 - levelFall) * value + levelFall * current;
}

void VoiceoverSession::meter(float peak) {
    level_ = nextLevel(level_, meterValue(peak));
    announce();
}

void VoiceoverSession::inputLost() {
    level_ = 0;
    announce();
    if (phase_.kind == Phase::Kind::idle)
        reloadMic();
    else
        restartAfterTake_ = true;
}

// --- Settings

void VoiceoverSession::selectMic(const std::string& deviceID) {
    if (phase_.kind != Phase::Kind::idle || selectedMicID_ == deviceID) return;
    selectedMicID_ = deviceID;
    announce();
    reloadMic();
}

void VoiceoverSession::setEchoReduction(bool on) {
    if (phase_.kind != Phase::Kind::idle || echoReduction_ == on) return;
    echoReduction_ = on;
    announce();
    reloadMic();
}

void VoiceoverSession::setInputVolume(double percent) {
    if (std::isnan(percent)) return;
    inputVolume_ = std::clamp(percent, 0.0, 100.0);
    if (recorder_) recorder_->setInputGain(float(inputVolume_ / 100));
    announce();
}

// --- Record button, countdown and the take

void VoiceoverSession::recordButton() {
    switch (phase_.kind) {
    case Phase::Kind::idle:
        startCountdown();
        break;
    case Phase::Kind::countdown:
        cancelCountdown();
        break;
    case Phase::Kind::recording:
        runDetached(stop());
        break;
    case Phase::Kind::saving:
        break;
    }
}

void VoiceoverSession::stopFromKey() {
    if (phase_.kind == Phase::Kind::countdown)
        cancelCountdown();
    else if (phase_.kind == Phase::Kind::recording)
        runDetached(stop());
}

void VoiceoverSession::startCountdown() {
    if (!recorder_ || micError_ || !viewModel_ || viewModel_->phase() != EditorViewModel::LoadPhase::ready) return;
    warning_.reset();
    viewModel_->setVoiceoverLocked(true);
    countdownLeft_ = countdownSeconds;
    setPhase(Phase::countdown(countdownLeft_));
    setStatus("Starting in " + std::to_string(countdownLeft_) + ellipsisText());
    countdownTimer_.start();
}

void VoiceoverSession::countdownStep() {
    if (phase_.kind != Phase::Kind::countdown) {
        countdownTimer_.stop();
        return;
    }
    if (--countdownLeft_ > 0) {
        setPhase(Phase::countdown(countdownLeft_));
        setStatus("Starting in " + std::to_string(countdownLeft_) + ellipsisText());
        return;
    }
    countdownTimer_.stop();
    runDetached(beginTake(QPointer<VoiceoverSession>(this)));
}

void VoiceoverSession::cancelCountdown() {
    countdownTimer_.stop();
    setPhase({});
    setStatus("Not started");
    if (viewModel_) viewModel_->setVoiceoverLocked(false);
}

QCoro::Task<void> VoiceoverSession::beginTake(QPointer<VoiceoverSession> self) {
    if (!self->viewModel_ || !self->viewModel_->coordinator() || !self->recorder_) {
        self->cancelCountdown();
        co_return;
    }
    std::optional<std::string> failure;
    Editor::VoiceoverTakePlan plan;
    try {
        plan =
            self->viewModel_->coordinator()->voiceover().planVoiceoverTake(self->viewModel_->playback().currentTime());
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure) {
        // The recorder writes the marker and creates the take's file: disk work, on the pool.
        auto job = [recorder = self->recorder_, plan]() -> std::optional<std::string> {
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
    // A countdown cancelled while the file was being made: the take that just began ends unrecorded.
    if (!failure && self->phase_.kind != Phase::Kind::countdown) {
        auto abandoning = abandonTake(self->recorder_, plan);
        co_await std::move(abandoning);
        co_return;
    }
    if (failure) {
        self->cancelCountdown();
        self->warning_ = failure;
        self->announce();
        co_return;
    }
    self->plan_ = plan;
    self->levelsShown_ = 0;
    self->setPhase({Phase::Kind::recording, 0});
    self->setStatus("Recording " + plan.name);
    self->elapsed_ = 0;
    if (self->viewModel_) self->viewModel_->beginVoiceoverTake(plan.start, self->muteProject_);
    self->ticker_.start();
}

QCoro::Task<void> VoiceoverSession::abandonTake(std::shared_ptr<CaptureEngine::VoiceoverRecorder> recorder,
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

void VoiceoverSession::tick() {
    if (phase_.kind != Phase::Kind::recording || !recorder_) return;
    elapsed_ = recorder_->takeDuration();
    std::vector<float> levels = recorder_->takeLevels(levelsShown_);
    levelsShown_ += static_cast<int>(levels.size());
    if (viewModel_) viewModel_->advanceVoiceoverTake(elapsed_, levels);
    announce();
}

QCoro::Task<void> VoiceoverSession::stop() {
    if (phase_.kind != Phase::Kind::recording || !recorder_) co_return;
    QPointer<VoiceoverSession> self(this);
    setPhase({Phase::Kind::saving, 0});
    setStatus("Saving" + ellipsisText());
    ticker_.stop();
    auto recorder = recorder_;
    auto stopping = recorder->stopTake();
    std::optional<CaptureEngine::VoiceoverTakeResult> result = co_await std::move(stopping);
    if (!self) co_return;
    auto finishing = finish(self, result);
    co_await std::move(finishing);
}

void VoiceoverSession::takeEndedByItself(CaptureEngine::VoiceoverTakeResult result) {
    if (phase_.kind != Phase::Kind::recording) return;
    setPhase({Phase::Kind::saving, 0});
    ticker_.stop();
    runDetached(finish(QPointer<VoiceoverSession>(this), std::move(result)));
}

QCoro::Task<void> VoiceoverSession::finish(QPointer<VoiceoverSession> self,
                                           std::optional<CaptureEngine::VoiceoverTakeResult> result) {
    if (!self->plan_ || !self->viewModel_) {
        self->setPhase({});
        emit self->takeFinished();
        co_return;
    }
    Editor::VoiceoverTakePlan plan = *self->plan_;
    self->plan_.reset();
    QPointer<EditorViewModel> viewModel = self->viewModel_;
    viewModel->endVoiceoverTake();
    auto committing = viewModel->commitVoiceoverTake(plan);
    std::optional<Editor::EditorAudioClip> clip = co_await std::move(committing);
    if (!self) co_return;
    if (clip && viewModel) {
        viewModel->playback().seek(clip->end);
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
    self->warning_ = explain(result, clip.has_value());
    if (self->viewModel_) self->viewModel_->setVoiceoverLocked(false);
    self->setPhase({});
    emit self->takeFinished();
    if (self->restartAfterTake_) {
        self->restartAfterTake_ = false;
        self->reloadMic();
    }
}

// --- Closing

QCoro::Task<void> VoiceoverSession::close() {
    if (!isOpen_) co_return;
    QPointer<VoiceoverSession> self(this);
    isOpen_ = false;
    ++watchGeneration_;
    Platform::releaseMicrophoneWatch(std::move(deviceEvents_));
    if (self->phase_.kind == Phase::Kind::countdown) self->cancelCountdown();
    if (self->phase_.kind == Phase::Kind::recording) {
        auto stopping = self->stop();
        co_await std::move(stopping);
        if (!self) co_return;
    }
    // A take the user stopped a moment ago is still being committed: the input stays until it is in the project.
    if (self->phase_.kind == Phase::Kind::saving) {
        auto finished = qCoro(self.data(), &VoiceoverSession::takeFinished);
        co_await std::move(finished);
        if (!self) co_return;
    }
    if (self->chainRunning_) {
        auto idle = qCoro(self.data(), &VoiceoverSession::micChainIdle);
        co_await std::move(idle);
        if (!self) co_return;
    }
    if (self->recorder_) {
        auto recorder = self->recorder_;
        auto stopping = recorder->stopInput();
        co_await std::move(stopping);
        if (!self) co_return;
    }
    self->recorder_.reset();
    self->mic_.reset();
    self->level_ = 0;
    self->announce();
}

// --- Texts

std::optional<std::string> VoiceoverSession::explain(const std::optional<CaptureEngine::VoiceoverTakeResult>& result,
                                                     bool saved) {
    if (!result) return std::nullopt;
    using Kind = CaptureEngine::VoiceoverStopReason::Kind;
    const std::string kept = saved ? " The take was kept." : "";
    std::vector<std::string> lines;
    switch (result->reason.kind) {
    case Kind::stopped:
        break;
    case Kind::inputLost:
        lines.push_back("Recording stopped: " + result->reason.message + kept);
        break;
    case Kind::writerFailed:
        lines.push_back("Recording stopped because the file couldn't be written (" + result->reason.message + ")." +
                        kept);
        break;
    case Kind::diskFull:
        lines.push_back("Recording stopped because the disk is almost full." + kept +
                        " Free some space before the next take.");
        break;
    }
    if (saved && !(result->peakDB > unheardDB))
        lines.push_back("No sound was heard. Check the microphone and the input volume.");
    if (lines.empty()) return std::nullopt;
    std::string text = lines.front();
    for (size_t i = 1; i < lines.size(); ++i) text += "\n" + lines[i];
    return text;
}

std::optional<std::string> VoiceoverSession::echoNote(bool echoReduction, bool active, const std::string& micName,
                                                      const std::optional<std::string>& defaultName) {
    if (!echoReduction || active) return std::nullopt;
    const std::string quotedDefault = defaultName ? "\u201C" + *defaultName + "\u201D" : "the default microphone";
    const std::string which = defaultName ? "this computer's default microphone (" + *defaultName + ")"
                                          : "this computer's default microphone";
    return "Echo reduction works only with " + which + ", so \u201C" + micName + "\u201D records without it. " +
           "Use headphones, or choose " + quotedDefault + ".";
}

} // namespace App
