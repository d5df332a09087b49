#pragma once

// Records narration takes from a live input into M4A files, while the editor shows a level meter and the take's
// waveform. The input runs for metering whether or not a take is running; a take's marker file is written before
// its audio file; free space and the writer's health are watched during a take; a finished take is reported as
// one result.
//
// States (all kept on the queue "pallimor.voiceover"):
//   idle --startInput--> metering --beginTake--> recording --(stop, disk full, writer failure, input lost)-->
//   finishing --(writer done)--> metering; stopInput from any state ends in idle once a finish is over.
// A loss of the input ends the running take (reason inputLost) and is passed on through `onInputLost`; the input
// keeps running, and the owner decides whether to restart it. The recorder never deletes a take's files once the
// take began: the marker stays beside the audio so an interrupted take can be recovered.
//
// Threads: the synchronous members (`startInput`, `beginTake`, `inputGain`, `isRecordingTake`) wait for the queue;
// setting the gain and finishing a take are posted to it. `takeDuration` and `takeLevels` wait for nothing: the queue
// publishes them as the take records, so a window may read them on every frame. `stopTake` and `stopInput` suspend
// the calling coroutine (whose thread needs an event loop) without blocking it while the file is finished and the
// input stops. `onLevel`, `onTakeEnded` and `onInputLost` run on the queue: they must not call the synchronous
// members (they would wait for themselves); hand the value to your own thread instead. None runs once the destructor
// has returned. The input's callbacks may come from any thread; they hop onto the queue and do nothing once the
// recorder is gone.

#include "CaptureEngine/Voiceover/VoiceoverFormat.h"
#include "CaptureEngine/Voiceover/VoiceoverInput.h"
#include "CaptureEngine/Voiceover/VoiceoverTakeFile.h"

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CaptureEngine {

class VoiceoverRecorder {
public:
    using FreeBytesProbe = std::function<std::optional<int64_t>(const std::filesystem::path& folder)>;

    static constexpr int levelsPerSecond = 100;
    // The standard probe: the bytes a user may still write on the folder's volume, or nothing when unknown.
    static std::optional<int64_t> volumeFreeBytes(const std::filesystem::path& folder);
    // The largest absolute sample of channel 0; 0 for a buffer without float samples or frames.
    static float peak(const Platform::AudioBuffer& buffer);

    // Does not touch the input. `freeBytes` may be called on the queue; `makeWriter` writes each take's file.
    VoiceoverRecorder(std::shared_ptr<VoiceoverInput> input, int64_t diskFloorBytes, FreeBytesProbe freeBytes,
                      VoiceoverTakeFile::WriterFactory makeWriter = VoiceoverTakeFile::m4aWriter());
    // Stops the input and finishes a running take in the background, so what it recorded is kept; waits for neither.
    // The blocking pool does both and joins the recorder's threads, so the process's teardown (which waits for that
    // pool) leaves none of them running.
    ~VoiceoverRecorder();
    VoiceoverRecorder(const VoiceoverRecorder&) = delete;
    VoiceoverRecorder& operator=(const VoiceoverRecorder&) = delete;

    // Starts the input for metering; throws the input's own error. Nothing happens when it already runs.
    void startInput();
    // Starts a take: writes `marker` to `markerURL`, then creates the audio file. Throws VoiceoverError:
    // alreadyRecording, inputNotRunning, notEnoughSpace, couldNotStart.
    void beginTake(const std::filesystem::path& fileURL, const std::filesystem::path& markerURL,
                   const std::string& marker);
    // Finishes the running take (reason `stopped`) and yields its result; with no take running or finishing, the
    // last take's result, or nothing. Calls made while a take is finishing all get that take's result.
    QCoro::Task<std::optional<VoiceoverTakeResult>> stopTake();
    // As `stopTake`, then stops the input and clears its callbacks.
    QCoro::Task<std::optional<VoiceoverTakeResult>> stopInput();

    // Linear gain in 0...1 applied to channel 0 of every buffer; 0.999 and above counts as unity and leaves the
    // samples untouched. Setting clamps (and treats NaN as 0).
    float inputGain() const;
    void setInputGain(float gain);
    bool isRecordingTake() const;
    // Seconds of audio in the running take; 0 without one.
    double takeDuration() const;
    // The running take's waveform levels from `index` on (all of them for an index of 0 or less); empty past the
    // end or without a running take.
    std::vector<float> takeLevels(int index) const;

    // Set before `startInput()`.
    void setOnLevel(std::function<void(float)> callback);
    void setOnTakeEnded(std::function<void(VoiceoverTakeResult)> callback);
    void setOnInputLost(std::function<void(std::string)> callback);

private:
    struct Core;
    static QCoro::Task<std::optional<VoiceoverTakeResult>> stopTakeOf(std::shared_ptr<Core> core);
    static QCoro::Task<std::optional<VoiceoverTakeResult>>
    stopInputAfter(std::shared_ptr<Core> core, QCoro::Task<std::optional<VoiceoverTakeResult>> finishing);
    std::shared_ptr<Core> core_;
};

} // namespace CaptureEngine
