#include "CaptureEngine/Coordinator/RecordingCoordinator.h"

#include "CaptureEngine/Coordinator/ScreenCapturer.h"
#include "CaptureEngine/Movie/RecoveryService.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/HostClock.h"
#include "Platform/foundation/OneShotTimer.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace CaptureEngine {
namespace {

using Outcome = RecordingCoordinator::Outcome;

void detach(QCoro::Task<void>) {
    // A QCoro task that is dropped while suspended runs on and frees itself when it ends.
}

ScreenCapturerFactory defaultCapturerFactory() {
    return [](CaptureOptions options, CaptureFailureHandler onFailure) {
        return ScreenCapturer::make(std::move(options), std::move(onFailure));
    };
}

// Why a take ended by itself, from the free space of the folder that holds its screen video. Blocks on the volume
// query, so it runs on the pool.
QCoro::Task<FailureCause> failureCause(std::filesystem::path screenVideo) {
    auto job = [folder = screenVideo.parent_path()] {
        return DiskPressure::classify(DiskPressure::availableBytes(folder));
    };
    auto measuring = Platform::runInPool(std::move(job));
    co_return co_await std::move(measuring);
}

} // namespace

std::string errorDescription(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
    }
    return "unknown error";
}

// Suspends `record` until its take's outcome is handed over; does not suspend when it already was (a phase
// observer may have ended the take synchronously).
struct RecordingCoordinator::OutcomeAwaiter {
    std::shared_ptr<OutcomeSlot> slot;

    bool await_ready() const noexcept { return slot->outcome.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { slot->waiter = waiter; }
    Outcome await_resume() { return std::move(*slot->outcome); }
};

RecordingCoordinator::RecordingCoordinator(QObject* parent)
    : RecordingCoordinator(defaultCapturerFactory(), &Platform::HostClock::now, parent) {}

RecordingCoordinator::RecordingCoordinator(ScreenCapturerFactory capturerFactory, Clock now, QObject* parent)
    : QObject(parent), makeCapturer_(std::move(capturerFactory)), now_(std::move(now)) {}

RecordingCoordinator::~RecordingCoordinator() = default;

RecordingCoordinator::Phase RecordingCoordinator::phase() const {
    switch (state_) {
    case StateKind::idle:
        return Phase::idle;
    case StateKind::recording:
        return Phase::recording;
    case StateKind::paused:
        return Phase::paused;
    case StateKind::stopping:
        return Phase::stopping;
    }
    return Phase::idle;
}

double RecordingCoordinator::elapsedSeconds() const {
    if ((state_ != StateKind::recording && state_ != StateKind::paused) || !recordingStartHost_.isValid()) return 0;
    const Platform::MediaTime now = now_();
    double elapsed = (now - recordingStartHost_).seconds();
    double paused = capturer_->pauseClock()->totalPaused(now).seconds();
    return std::max(0.0, elapsed - paused);
}

QMetaObject::Connection RecordingCoordinator::observePhase(QObject* context, std::function<void(Phase)> observer) {
    auto connection = connect(this, &RecordingCoordinator::phaseChanged, context, observer);
    observer(phase());
    return connection;
}

void RecordingCoordinator::publishPhase() { emit phaseChanged(phase()); }

QCoro::Task<Outcome> RecordingCoordinator::record(Request request) {
    // A second call while the first is still making or starting its capturer is refused too: the phase is still
    // idle then, but a take is under way.
    if (state_ != StateKind::idle || starting_) co_return Outcome{Outcome::FailedToStart{alreadyRecordingReason}};

    QPointer<RecordingCoordinator> self(this);
    const uint64_t take = ++takeSerial_;
    currentTake_ = take;
    starting_ = true;
    failureWhileStarting_ = nullptr;

    std::unique_ptr<ScreenCapturing> capturer;
    std::exception_ptr startError;
    try {
        // Every operand named: g++ 12 frees a temporary inside a co_await expression twice.
        auto making = makeCapturer_(request.captureOptions(), failureHandlerFor(take));
        capturer = co_await std::move(making);
        if (!capturer) throw std::runtime_error("no screen capturer was made");
        auto starting = capturer->start();
        co_await std::move(starting);
    } catch (...) {
        startError = std::current_exception();
    }
    if (startError && capturer) {
        // A take that never recorded leaves nothing behind: no movie for a rerun to trip over, no marker for a
        // sweep to report.
        auto abandoning = capturer->abandon();
        co_await std::move(abandoning);
        capturer.reset();
    }
    if (!self) co_return Outcome{Outcome::FailedToStart{"the recording coordinator was closed"}};
    starting_ = false;
    if (startError) {
        failureWhileStarting_ = nullptr;
        co_return Outcome{Outcome::FailedToStart{errorDescription(startError)}};
    }

    recordingStartHost_ = now_();
    capturer_ = std::move(capturer);
    state_ = StateKind::recording;
    auto slot = std::make_shared<OutcomeSlot>();
    finishContinuation_ = slot;
    // Lives in this frame: returning from `record` cancels it, so it never settles a later take.
    Platform::OneShotTimer lengthLimit;
    connect(&lengthLimit, &Platform::OneShotTimer::expired, this, [this] { detach(finish(nullptr)); });
    lengthLimit.start(Platform::truncatedNanoseconds(request.duration));
    publishPhase();
    if (failureWhileStarting_) detach(finish(std::exchange(failureWhileStarting_, nullptr)));

    OutcomeAwaiter awaiter{std::move(slot)};
    Outcome outcome = co_await awaiter;
    co_return outcome;
}

QCoro::Task<void> RecordingCoordinator::stop() {
    auto settling = finish(nullptr);
    co_await std::move(settling);
}

QCoro::Task<void> RecordingCoordinator::discard() {
    std::optional<std::filesystem::path> outputURL;
    if (state_ == StateKind::recording || state_ == StateKind::paused) outputURL = capturer_->options().outputURL;
    QPointer<RecordingCoordinator> self(this);
    discarding_ = true;
    auto settling = finish(nullptr);
    co_await std::move(settling);
    if (self) discarding_ = false;
    if (!outputURL) co_return;
    // After the take was finalized, so the writers are closed when their files go.
    auto removal = [url = *outputURL] { RecoveryService::removeArtifacts(url); };
    auto removing = Platform::runInPool(std::move(removal));
    co_await std::move(removing);
}

void RecordingCoordinator::pause() {
    if (state_ != StateKind::recording) return;
    capturer_->pauseClock()->pause(now_());
    state_ = StateKind::paused;
    publishPhase();
}

void RecordingCoordinator::resume() {
    if (state_ != StateKind::paused) return;
    capturer_->pauseClock()->resume(now_());
    state_ = StateKind::recording;
    publishPhase();
}

QCoro::Task<void> RecordingCoordinator::finish(std::exception_ptr failure) {
    if (state_ != StateKind::recording && state_ != StateKind::paused) co_return;
    QPointer<RecordingCoordinator> self(this);
    // Held by this frame while it settles, so the capturer outlives its own stop even if the coordinator does not.
    std::unique_ptr<ScreenCapturing> capturer = std::move(capturer_);
    state_ = StateKind::stopping;
    publishPhase();

    auto stopping = capturer->stopAndFinalize();
    ScreenCapturing::StopResult stopped = co_await std::move(stopping);
    if (!self) co_return;
    // Read after the await: a discard that began this settling wins over a stop or failure that came meanwhile.
    const bool discarded = discarding_;
    std::optional<Outcome> outcome;
    if (discarded) {
        outcome = Outcome{Outcome::Discarded{}};
    } else if (failure || stopped.error) {
        auto measuring = failureCause(stopped.artifacts.screenVideo);
        FailureCause cause = co_await std::move(measuring);
        if (!self) co_return;
        // A stop error that comes with a failure is dropped.
        std::string reason = failure ? errorDescription(failure) : "stop failed: " + errorDescription(stopped.error);
        outcome = Outcome{Outcome::SessionFailed{std::move(reason), cause, std::move(stopped.artifacts)}};
    } else {
        outcome = Outcome{Outcome::Completed{std::move(stopped.artifacts)}};
    }

    hand(std::move(*outcome));
    state_ = StateKind::idle;
    publishPhase();
    recordingStartHost_ = Platform::MediaTime::invalid();
    finishContinuation_.reset();
    capturer.reset();
}

void RecordingCoordinator::hand(Outcome outcome) {
    if (!finishContinuation_) return;
    auto slot = finishContinuation_;
    slot->outcome = std::move(outcome);
    // Resumed from the event loop, so that `record` returns only after the coordinator is idle again.
    if (slot->waiter)
        QMetaObject::invokeMethod(
            this, [slot] { slot->waiter.resume(); }, Qt::QueuedConnection);
}

CaptureFailureHandler RecordingCoordinator::failureHandlerFor(uint64_t take) {
    QPointer<RecordingCoordinator> weak(this);
    return [weak, take](std::exception_ptr failure) {
        // Any thread: post to the application object, which outlives every coordinator, and look at the
        // coordinator only there.
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) return;
        QMetaObject::invokeMethod(
            application,
            [weak, take, failure] {
                if (weak) weak->captureFailed(take, failure);
            },
            Qt::QueuedConnection);
    };
}

void RecordingCoordinator::captureFailed(uint64_t take, std::exception_ptr failure) {
    if (take != currentTake_) return; // a late report of a take that has ended
    if (starting_) {
        if (!failureWhileStarting_) failureWhileStarting_ = failure;
        return;
    }
    detach(finish(failure));
}

} // namespace CaptureEngine
