#include "app/Modes/HeadlessCLI.h"

#include "CaptureEngine/Coordinator/RecordingCoordinator.h"
#include "CaptureEngine/Movie/RecoveryService.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/HostClock.h"
#include "Platform/foundation/OneShotTimer.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Modes/HeadlessReport.h"
#include "app/Modes/ModeApplication.h"
#include "app/Modes/RecordOptions.h"
#include "app/Modes/TaskRunner.h"
#include "app/Shell/StopSignals.h"

#include <QCoreApplication>

#include <clocale>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <utility>

namespace App {
namespace {

using CaptureEngine::RecordingCoordinator;

void detach(QCoro::Task<void>) {}

void printUsageError(const std::string& message) {
    std::fprintf(stderr, "pallimor: %s\n%s\n", message.c_str(), RecordOptions::usageText());
}

// Pauses the take `after` seconds into its recording and resumes it `length` seconds later. The timers are the take's
// own children, not a detached coroutine's sleep: a take that ends first, as at a length limit reached while paused,
// takes them with it, where the coroutine would stay suspended on its timer for ever.
void schedulePause(RecordingCoordinator* take, double after, double length) {
    auto* pausing = new Platform::OneShotTimer(take);
    auto* resuming = new Platform::OneShotTimer(take);
    QObject::connect(pausing, &Platform::OneShotTimer::expired, take, [take, resuming, after, length] {
        take->pause();
        std::fprintf(stderr, "pallimor: paused at %ss for %ss\n", Platform::doubleDescription(after).c_str(),
                     Platform::doubleDescription(length).c_str());
        resuming->start(Platform::truncatedNanoseconds(length));
    });
    QObject::connect(resuming, &Platform::OneShotTimer::expired, take, [take] {
        take->resume();
        std::fputs("pallimor: resumed\n", stderr);
    });
    pausing->start(Platform::truncatedNanoseconds(after));
}

QCoro::Task<int> recordTake(RecordOptions options, CaptureEngine::ScreenCapturerFactory capturerFactory) {
    std::unique_ptr<RecordingCoordinator> coordinator =
        capturerFactory ? std::make_unique<RecordingCoordinator>(std::move(capturerFactory), &Platform::HostClock::now)
                        : std::make_unique<RecordingCoordinator>();
    // A stop asked for while the take is still starting is carried out as soon as it records.
    auto stopRequested = std::make_shared<bool>(false);
    RecordingCoordinator* take = coordinator.get();
    // Counted from when the take records, not from the launch: starting may take seconds on a busy machine.
    auto pausePending = std::make_shared<bool>(options.pauseAfter && options.pauseDuration);
    auto followPhase = [take, stopRequested, pausePending, pauseAfter = options.pauseAfter.value_or(0),
                        pauseLength = options.pauseDuration.value_or(0)](RecordingCoordinator::Phase phase) {
        if (*stopRequested &&
            (phase == RecordingCoordinator::Phase::recording || phase == RecordingCoordinator::Phase::paused))
            detach(take->stop());
        if (phase == RecordingCoordinator::Phase::recording && std::exchange(*pausePending, false))
            schedulePause(take, pauseAfter, pauseLength);
    };
    // A logout's SIGHUP after its SIGTERM asks for the same stop again: the take goes on finishing, said once.
    StopSignals stopSignals([take, stopRequested, followPhase] {
        if (std::exchange(*stopRequested, true)) return;
        std::fputs("pallimor: stopping \u2014 press Ctrl-C again to quit at once\n", stderr);
        followPhase(take->phase());
    });
    take->observePhase(take, followPhase);
    auto recording = coordinator->record(options.request());
    RecordingCoordinator::Outcome outcome = co_await std::move(recording);
    HeadlessReport report = HeadlessReport::forOutcome(outcome);
    report.print();
    co_return report.status;
}

} // namespace

const std::vector<std::string>& HeadlessCLI::words() {
    static const std::vector<std::string> list = {"record", "recover"};
    return list;
}

bool HeadlessCLI::shouldRun(const std::vector<std::string>& arguments) {
    return arguments.size() >= 2 && (arguments[1] == "record" || arguments[1] == "recover");
}

int HeadlessCLI::run(const std::vector<std::string>& arguments) {
    if (arguments.size() >= 2 && arguments[1] == "recover")
        return runRecover(std::vector<std::string>(arguments.begin() + 2, arguments.end()));
    return runRecord(arguments);
}

int HeadlessCLI::runRecord(const std::vector<std::string>& arguments,
                           CaptureEngine::ScreenCapturerFactory capturerFactory) {
    RecordOptions options;
    try {
        options = RecordOptions::parsing(
            std::vector<std::string>(arguments.begin() + std::min<size_t>(2, arguments.size()), arguments.end()));
    } catch (const RecordOptions::ParseError& error) {
        printUsageError(error.what());
        return HeadlessReport::usageError;
    }

    // The capture engine's callbacks and timers need the main thread's event loop; no widgets are made.
    const auto application = ModeApplication::make(ModeApplication::Kind::core);
    return TaskRunner::runToEnd<int>([&] { return recordTake(std::move(options), std::move(capturerFactory)); });
}

int HeadlessCLI::runRecover(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2 || arguments[0] != "--dir") {
        printUsageError("recover requires --dir <directory>");
        return HeadlessReport::usageError;
    }
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(arguments[1], error);
    CaptureEngine::RecoveryService service(error ? std::filesystem::path(arguments[1]) : folder);
    // The sweep opens movies: off the main thread, which only waits for it.
    auto sweeping = std::async(std::launch::async, [&service] {
        auto found = service.sweepBlocking();
        // A take that is still recording (its process holds the marker's lock) is not interrupted.
        std::erase_if(found, [](const auto& recording) {
            return CaptureEngine::RecoveryService::isMarkerHeld(recording.marker);
        });
        return found;
    });
    HeadlessReport report = HeadlessReport::forRecovery(sweeping.get());
    report.print();
    return HeadlessReport::success;
}

} // namespace App
