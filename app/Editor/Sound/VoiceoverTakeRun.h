#pragma once

// A voiceover take from the record button to the timeline: counts it in (3, 2, 1), has the microphone chain's
// recorder record it while the editor plays the timeline from the playhead, and hands the finished take to the
// editor, which adds it as a voice clip. Every way a take can end becomes a short explanation (`warning`). From the
// countdown to the end of the take the editor's edits are locked and the microphone cannot be changed; beginning a
// take writes files, on the pool.
//
// Main thread only. The editor is reached through `VoiceoverEditor` alone.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "CaptureEngine/Voiceover/VoiceoverFormat.h"
#include "Editor/Audio/VoiceoverTakes.h"
#include "app/Editor/Sound/VoiceoverPhase.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace CaptureEngine {
class VoiceoverRecorder;
}

namespace App {

class VoiceoverEditor;
class VoiceoverMicChain;

class VoiceoverTakeRun : public QObject {
    Q_OBJECT

public:
    static constexpr int countdownSeconds = 3;
    static constexpr int tickHz = 30;

    // `microphone` outlives the run.
    VoiceoverTakeRun(VoiceoverMicChain& microphone, std::shared_ptr<VoiceoverEditor> editor, QObject* parent = nullptr);

    const VoiceoverPhase& phase() const { return phase_; }
    const std::string& status() const { return status_; }
    // Why the last take ended early, was silent, or could not start.
    const std::optional<std::string>& warning() const { return warning_; }
    // Seconds of the take being recorded.
    double elapsed() const { return elapsed_; }
    // The project plays silently while a take records; changed only while idle, used from the next take on.
    bool muteProject() const { return muteProject_; }
    void setMuteProject(bool mute);

    // idle: count in; countdown: cancel; recording: stop and keep; saving: nothing.
    void recordButton();
    // The editor's Space and Escape while not idle: cancels the countdown or stops the take.
    void stopFromKey();
    QCoro::Task<void> stop();
    // Before the input closes: cancels a countdown, saves a take that records, and waits for one being saved.
    QCoro::Task<void> endBeforeClose();

signals:
    void changed();
    // A take was finished (committed or not) and the phase is idle again.
    void takeFinished();

private:
    void setPhase(VoiceoverPhase phase);
    void setStatus(std::string status);
    void startCountdown();
    void cancelCountdown();
    void countdownStep();
    static QCoro::Task<void> beginTake(QPointer<VoiceoverTakeRun> self);
    static QCoro::Task<void> abandonTake(std::shared_ptr<CaptureEngine::VoiceoverRecorder> recorder,
                                         Editor::VoiceoverTakePlan plan);
    void tick();
    static QCoro::Task<void> finish(QPointer<VoiceoverTakeRun> self,
                                    std::optional<CaptureEngine::VoiceoverTakeResult> result);
    void takeEndedByItself(CaptureEngine::VoiceoverTakeResult result);

    VoiceoverMicChain& microphone_;
    std::shared_ptr<VoiceoverEditor> editor_;
    VoiceoverPhase phase_;
    std::string status_ = "Not started";
    std::optional<std::string> warning_;
    double elapsed_ = 0;
    bool muteProject_ = true;
    std::optional<Editor::VoiceoverTakePlan> plan_;
    // The recorder the take records on, whatever the microphone chain holds meanwhile.
    std::shared_ptr<CaptureEngine::VoiceoverRecorder> recorder_;
    QTimer ticker_;
    QTimer countdownTimer_;
    int countdownLeft_ = 0;
    int levelsShown_ = 0;
};

} // namespace App
