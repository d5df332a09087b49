#pragma once

// The model behind the editor's voiceover panel. While the panel is open it keeps one microphone input running for
// the meter; on request it counts a take in (3, 2, 1), records it through the capture engine's voiceover recorder
// while the editor plays the timeline from the playhead, and hands the finished take to the editor, which adds it
// as a voice clip. Every way a take can end becomes a short explanation for the user.
//
// Input restarts never overlap: each request is queued behind the one running, and a restart asked for while a
// countdown, take or save is under way waits for the end of that take. Opening the microphone talks to the sound
// server and beginning a take writes files: both run on the pool, never on the main thread.
//
// Closing saves a take that is recording — and waits for one that is already being saved — before it stops the
// input, so closing the editor window never loses the take the user just stopped.
//
// Main thread only. The recorder's callbacks arrive on its queue and are handed over to the main thread.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "CaptureEngine/VoiceoverFormat.h"
#include "Editor/Audio/VoiceoverTakes.h"
#include "app/System/MicLevelMonitor.h"

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CaptureEngine {
class VoiceoverMic;
class VoiceoverRecorder;
} // namespace CaptureEngine
namespace Platform {
class AudioDeviceEvents;
}

namespace App {

class EditorViewModel;

class VoiceoverSession : public QObject {
    Q_OBJECT

public:
    struct Phase {
        enum class Kind { idle, countdown, recording, saving };
        Kind kind = Kind::idle;
        int secondsLeft = 0; // countdown: 3, 2 or 1
        bool operator==(const Phase&) const = default;
        static Phase countdown(int seconds) { return {Kind::countdown, seconds}; }
    };

    static constexpr int64_t diskFloorBytes = 2'000'000'000;
    static constexpr int countdownSeconds = 3;
    static constexpr int tickHz = 30;

    explicit VoiceoverSession(EditorViewModel& viewModel, QObject* parent = nullptr);
    ~VoiceoverSession() override;

    // --- Published state (every change is announced on `changed`)
    const Phase& phase() const { return phase_; }
    const std::string& status() const { return status_; }
    const std::optional<std::string>& warning() const { return warning_; }
    const std::optional<std::string>& micError() const { return micError_; }
    const std::optional<std::string>& micNote() const { return micNote_; }
    double level() const { return level_; }
    double elapsed() const { return elapsed_; }
    const std::vector<MicLevelMonitor::MicDevice>& devices() const { return devices_; }
    const std::string& micName() const { return micName_; }
    const std::optional<std::string>& selectedMicID() const { return selectedMicID_; }
    double inputVolume() const { return inputVolume_; }
    bool echoReduction() const { return echoReduction_; }
    bool muteProject() const { return muteProject_; }
    void setMuteProject(bool mute);
    bool chosenMicDisconnected() const;
    bool isOpen() const { return isOpen_; }
    // A microphone input runs: the record button can count a take in.
    bool hasInput() const { return recorder_ != nullptr; }

    // --- Operations
    // Lists the microphones, watches them and starts the input; nothing when already open.
    void open();
    // Cancels a countdown, saves a take that records or is being saved, then stops the input.
    QCoro::Task<void> close();
    // idle: count in; countdown: cancel; recording: stop and keep; saving: nothing.
    void recordButton();
    // The editor's Space and Escape while not idle: cancels the countdown or stops the take.
    void stopFromKey();
    void selectMic(const std::string& deviceID);
    void setEchoReduction(bool on);
    void setInputVolume(double percent);
    QCoro::Task<void> stop();

    // The values a picture of the panel shows (the editor's render mode), published as they are: no input, device
    // watch or take stands behind them.
    struct Preview {
        Phase phase;
        std::string status = "Not started";
        std::optional<std::string> warning;
        std::optional<std::string> micError;
        std::optional<std::string> micNote;
        double level = 0;
        double elapsed = 0;
        std::vector<MicLevelMonitor::MicDevice> devices;
        std::string micName;
        std::optional<std::string> selectedMicID;
        double inputVolume = 100;
        bool echoReduction = true;
        bool muteProject = true;
    };
    void showPreview(const Preview& preview);

    // --- Pure rules
    // The warning for how a take ended; none when there is nothing to say.
    static std::optional<std::string> explain(const std::optional<CaptureEngine::VoiceoverTakeResult>& result,
                                              bool saved);
    // Why the chosen microphone records without echo reduction; none when that is not so.
    static std::optional<std::string> echoNote(bool echoReduction, bool active, const std::string& micName,
                                               const std::optional<std::string>& defaultName);
    // A buffer's linear peak on the meter's 0 … 1 scale: -45 dB and below 0, -10 dB and above 1.
    static double meterValue(float peak);
    // The meter's next level: rises at once, falls smoothly.
    static double nextLevel(double current, double value);

signals:
    void changed();
    // A take was finished (committed or not) and the phase is idle again.
    void takeFinished();
    // No input restart is queued or running.
    void micChainIdle();

private:
    struct Started;

    void announce() { emit changed(); }
    void setPhase(Phase phase);
    void setStatus(std::string status);
    void devicesChanged(std::vector<MicLevelMonitor::MicDevice> devices);
    void refreshDevices();
    void watchDevices();
    void reloadMic();
    static QCoro::Task<void> runMicChain(QPointer<VoiceoverSession> self);
    QCoro::Task<void> restartMic();
    QCoro::Task<void> startMic();
    void startCountdown();
    void cancelCountdown();
    void countdownStep();
    static QCoro::Task<void> beginTake(QPointer<VoiceoverSession> self);
    static QCoro::Task<void> abandonTake(std::shared_ptr<CaptureEngine::VoiceoverRecorder> recorder,
                                         Editor::VoiceoverTakePlan plan);
    void tick();
    static QCoro::Task<void> finish(QPointer<VoiceoverSession> self,
                                    std::optional<CaptureEngine::VoiceoverTakeResult> result);
    void takeEndedByItself(CaptureEngine::VoiceoverTakeResult result);
    void inputLost();
    void meter(float peak);

    QPointer<EditorViewModel> viewModel_;
    Phase phase_;
    std::string status_ = "Not started";
    std::optional<std::string> warning_;
    std::optional<std::string> micError_;
    std::optional<std::string> micNote_;
    double level_ = 0;
    double elapsed_ = 0;
    std::vector<MicLevelMonitor::MicDevice> devices_;
    std::string micName_;
    std::optional<std::string> selectedMicID_;
    double inputVolume_ = 100;
    bool echoReduction_ = true;
    bool muteProject_ = true;

    std::shared_ptr<CaptureEngine::VoiceoverRecorder> recorder_;
    std::shared_ptr<CaptureEngine::VoiceoverMic> mic_;
    std::optional<Editor::VoiceoverTakePlan> plan_;
    QTimer ticker_;
    QTimer countdownTimer_;
    int countdownLeft_ = 0;
    std::shared_ptr<Platform::AudioDeviceEvents> deviceEvents_;
    uint64_t watchGeneration_ = 0;
    bool isOpen_ = false;
    bool restartAfterTake_ = false;
    int levelsShown_ = 0;
    // Restarts asked for and not begun, and whether the chain's runner is at work.
    int restartsQueued_ = 0;
    bool chainRunning_ = false;
};

} // namespace App
