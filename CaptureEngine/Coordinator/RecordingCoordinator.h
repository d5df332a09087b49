#pragma once

// The capture engine's front door: one take at a time.
//
// `record(request)` has the take's capturer made and started, publishes `recording`, arms the take's length
// limit and suspends until the take ends; it returns exactly one `Outcome` per call and never throws. The take
// ends through `finish`, reached from `stop()`, `discard()`, the length limit or the capturer's failure
// callback: the first of them moves the take to `stopping`, awaits the capturer's stop-and-finalize and hands
// the outcome to the waiting `record`; any that arrives while the take is `stopping` (or `idle`) does nothing.
//
// The coordinator lives on the main thread and every member is called there. Its coroutines interleave only at
// their awaits: while a capturer is made and started (the phase is still `idle`) and while it is finalized (the
// phase is `stopping`). The state checks after each await are what keep those interleavings sound.
//
// One departure from the plain rule "failures in `idle` are ignored": the capturer reports only its first
// failure, so a failure that arrives while its take is still starting is remembered, and the take is settled
// as `sessionFailed` as soon as it records. `stop()` and `discard()` before the take records still do nothing.

#include "CaptureEngine/Coordinator/RecordingArtifacts.h"
#include "CaptureEngine/Coordinator/ScreenCapturing.h"
#include "CaptureEngine/Movie/CaptureInterrupted.h"
#include "CaptureEngine/Screen/AreaCapture.h"
#include "CaptureEngine/Screen/CaptureResolution.h"
#include "Platform/foundation/MediaTime.h"

#include <QObject>

#include <QCoroTask>

#include <coroutine>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace CaptureEngine {

class RecordingCoordinator : public QObject {
    Q_OBJECT

public:
    // The take's capture options and its length.
    struct Request : CaptureOptions {
        Request(std::filesystem::path outputURL, double duration, std::optional<uint32_t> displayID)
            : duration(duration) {
            this->outputURL = std::move(outputURL);
            this->displayID = displayID;
        }

        // Seconds from the moment the take records, paused time included. Negative values and NaN count as 0,
        // values beyond about 146 years as that.
        double duration;

        // Every field but `duration`, which only the coordinator uses.
        const CaptureOptions& captureOptions() const { return *this; }
    };

    enum class Phase { idle, recording, paused, stopping };
    Q_ENUM(Phase)

    struct Outcome {
        struct Completed {
            RecordingArtifacts artifacts;
            bool operator==(const Completed&) const = default;
        };
        struct SessionFailed {
            std::string reason;
            FailureCause cause = FailureCause::unknown;
            RecordingArtifacts salvaged;
            bool operator==(const SessionFailed&) const = default;
        };
        struct FailedToStart {
            std::string reason;
            bool operator==(const FailedToStart&) const = default;
        };
        struct Discarded {
            bool operator==(const Discarded&) const = default;
        };

        std::variant<Completed, SessionFailed, FailedToStart, Discarded> value;

        template <typename Case>
        const Case* as() const {
            return std::get_if<Case>(&value);
        }
        bool operator==(const Outcome&) const = default;
    };

    // Host-clock time; callable from any thread. The writers and the telemetry recorder read the host clock
    // themselves and compare it with the times the coordinator takes from here.
    using Clock = std::function<Platform::MediaTime()>;

    static constexpr const char* alreadyRecordingReason = "a recording is already in progress";

    // The real screen capturer and the host clock.
    explicit RecordingCoordinator(QObject* parent = nullptr);
    RecordingCoordinator(ScreenCapturerFactory capturerFactory, Clock now, QObject* parent = nullptr);
    // Destroy it only while idle: a take still running is abandoned, its marker left for the recovery sweep.
    ~RecordingCoordinator() override;

    Phase phase() const;
    // Recorded seconds of the running take: the time since it started recording less its paused time; 0 while
    // idle or stopping.
    double elapsedSeconds() const;

    // Calls `observer` with the current phase at once and then with every change, until `context` is destroyed
    // or the returned connection is disconnected. Any number of observers.
    QMetaObject::Connection observePhase(QObject* context, std::function<void(Phase)> observer);

    // Returns when the take has ended (or was refused). Never throws.
    QCoro::Task<Outcome> record(Request request);
    // End the running take; each returns when its own settling is over, at once when there is nothing to settle.
    QCoro::Task<void> stop();
    // Ends the take, then deletes its files; the waiting `record` returns `discarded`.
    QCoro::Task<void> discard();
    // Only while recording / only while paused; otherwise nothing.
    void pause();
    void resume();

signals:
    void phaseChanged(CaptureEngine::RecordingCoordinator::Phase phase);

private:
    // Where the suspended `record` of one take waits for its outcome.
    struct OutcomeSlot {
        std::optional<Outcome> outcome;
        std::coroutine_handle<> waiter;
    };
    struct OutcomeAwaiter;

    enum class StateKind { idle, recording, paused, stopping };

    void publishPhase();
    QCoro::Task<void> finish(std::exception_ptr failure);
    void hand(Outcome outcome);
    void captureFailed(uint64_t take, std::exception_ptr failure);
    CaptureFailureHandler failureHandlerFor(uint64_t take);

    StateKind state_ = StateKind::idle;
    // The take's capturer while it records, is paused or is being settled.
    std::unique_ptr<ScreenCapturing> capturer_;
    std::shared_ptr<OutcomeSlot> finishContinuation_;
    bool discarding_ = false;
    ScreenCapturerFactory makeCapturer_;
    Clock now_;
    Platform::MediaTime recordingStartHost_;

    // Takes are numbered so that a late failure of an ended take never reaches the next one.
    uint64_t takeSerial_ = 0;
    uint64_t currentTake_ = 0;
    bool starting_ = false;
    std::exception_ptr failureWhileStarting_;
};

// The description of an error as the outcomes carry it: an exception's `what()`.
std::string errorDescription(const std::exception_ptr& error);

} // namespace CaptureEngine
