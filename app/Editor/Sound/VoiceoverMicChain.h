#pragma once

// The voiceover's microphone input: one capture engine recorder over the chosen microphone, kept running while the
// panel is open so that the meter moves before a take, and handed to the take when one records. It holds the user's
// settings of the input (the microphone, echo reduction, the input volume), which live as long as the session and
// are never stored.
//
// Every restart of the input goes through `reload()`, and restarts never overlap: a request made while one runs
// is served by one more restart once it ends, which opens the settings of then. While a take counts in, records or
// is saved (`setTakeUnderWay`), the microphone and echo reduction cannot be changed, and a restart asked for (a
// device change, a lost input) waits until none is. Opening a microphone talks to the sound
// server: it runs on the pool, never on the main thread.
//
// Main thread only. The recorder's callbacks arrive on its queue and are handed over to the main thread.

#include <QObject>
#include <QPointer>

#include "CaptureEngine/Voiceover/VoiceoverFormat.h"
#include "app/Editor/Sound/VoiceoverLevel.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace CaptureEngine {
class VoiceoverRecorder;
}

namespace App {

class VoiceoverMicChain : public QObject {
    Q_OBJECT

public:
    struct Settings {
        // None: the system's default microphone.
        std::optional<std::string> micID;
        bool echoReduction = true;
        double inputVolume = 100; // percent, 0 … 100
    };

    // The chosen microphone starts as the user's default one in the preferences.
    explicit VoiceoverMicChain(QObject* parent = nullptr);
    ~VoiceoverMicChain() override;

    const Settings& settings() const { return settings_; }
    // The microphone in use, or "No microphone"; empty before the first start.
    const std::string& micName() const { return micName_; }
    // The identifier of the microphone the running input records (the chosen one, or the default input); none
    // while no input runs.
    const std::optional<std::string>& micID() const { return micID_; }
    const std::optional<std::string>& micError() const { return micError_; }
    // Why echo reduction is off for the microphone in use; none when it is not.
    const std::optional<std::string>& micNote() const { return micNote_; }
    double level() const { return level_.value(); }
    // A microphone input runs, and is not being stopped: a take can count in.
    bool hasInput() const { return recorder_ != nullptr; }
    const std::shared_ptr<CaptureEngine::VoiceoverRecorder>& recorder() const { return recorder_; }
    bool isOpen() const { return isOpen_; }

    // From now on restarts start the input; the first is the opener's `reload()`.
    void open();
    // From now on restarts do nothing.
    void close();
    // Once closed: waits for a restart under way, then stops the input unless the chain was opened again.
    QCoro::Task<void> stopInput();
    // Queues a restart of the input.
    void reload();

    void selectMic(const std::string& deviceID);
    void setEchoReduction(bool on);
    // Clamped to 0 … 100; applied at once, to a take that records too.
    void setInputVolume(double percent);
    // Once no take is under way, a restart that waited for it starts.
    void setTakeUnderWay(bool underWay);

signals:
    void changed();
    // No restart is queued or running.
    void micChainIdle();
    // The recorder ended the take that recorded by itself (a lost input, a full disk, a failed file).
    void takeEndedByItself(CaptureEngine::VoiceoverTakeResult result);

private:
    struct Started;

    static QCoro::Task<void> runMicChain(QPointer<VoiceoverMicChain> self);
    QCoro::Task<void> restartMic();
    // Stops the running input, if any, and forgets it.
    QCoro::Task<void> dropInput();
    QCoro::Task<void> startMic();
    void inputLost();

    Settings settings_;
    std::string micName_;
    std::optional<std::string> micID_;
    std::optional<std::string> micError_;
    std::optional<std::string> micNote_;
    VoiceoverLevel level_;
    // The running input's recorder, which holds its microphone.
    std::shared_ptr<CaptureEngine::VoiceoverRecorder> recorder_;
    bool isOpen_ = false;
    bool takeUnderWay_ = false;
    bool restartAfterTake_ = false;
    // Restarts asked for and not begun, and whether the chain's runner is at work.
    int restartsQueued_ = 0;
    bool chainRunning_ = false;
};

} // namespace App
