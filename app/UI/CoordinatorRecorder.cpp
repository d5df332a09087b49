#include "app/UI/CoordinatorRecorder.h"

#include "Platform/Async.h"
#include "Platform/Iso8601.h"

#include <QPointer>

#include <algorithm>
#include <cstdio>

namespace App {

namespace {
// The length limit of every take.
constexpr double takeLimitSeconds = 24 * 60 * 60;
} // namespace

CoordinatorRecorder::CoordinatorRecorder(std::function<std::filesystem::path()> saveFolder, QObject* parent)
    : RecorderControl(parent), saveFolder_(std::move(saveFolder)) {
    coordinator_.observePhase(this, [this](CaptureEngine::RecordingCoordinator::Phase phase) {
        using Phase = CaptureEngine::RecordingCoordinator::Phase;
        bool recording = phase == Phase::recording || phase == Phase::paused;
        if (recording) starting_ = false;
        if (recording == recording_) return;
        recording_ = recording;
        emit recordingChanged(recording);
    });
}

CoordinatorRecorder::~CoordinatorRecorder() = default;

std::string CoordinatorRecorder::fileName(Platform::Date date) {
    std::string stamp = Platform::formatIso8601(date);
    std::replace(stamp.begin(), stamp.end(), ':', '-');
    return "Recording " + stamp + ".mp4";
}

void CoordinatorRecorder::toggleRecord() {
    if (recording_) {
        coordinator_.stop(); // settles the waiting record(), which reports the end
        return;
    }
    if (starting_ || coordinator_.phase() != CaptureEngine::RecordingCoordinator::Phase::idle) return;
    record();
}

QCoro::Task<void> CoordinatorRecorder::record() {
    starting_ = true;
    QPointer<CoordinatorRecorder> self(this);
    auto folder = saveFolder_();
    auto output = folder / fileName(std::chrono::system_clock::now());
    auto makeFolder = [folder] {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
    };
    auto made = Platform::runInPool(std::move(makeFolder));
    co_await std::move(made);
    if (!self) co_return;
    CaptureEngine::RecordingCoordinator::Request request(output, takeLimitSeconds, std::nullopt);
    request.telemetry = true;
    auto take = coordinator_.record(std::move(request));
    auto outcome = co_await std::move(take);
    if (!self) co_return;
    starting_ = false;
    QString description = QStringLiteral("completed");
    if (const auto* failed = outcome.as<CaptureEngine::RecordingCoordinator::Outcome::FailedToStart>()) {
        description = QStringLiteral("failed to start: %1").arg(QString::fromStdString(failed->reason));
        std::fprintf(stderr, "pallimor: the recording did not start: %s\n", failed->reason.c_str());
    } else if (const auto* lost = outcome.as<CaptureEngine::RecordingCoordinator::Outcome::SessionFailed>()) {
        description = QStringLiteral("failed: %1").arg(QString::fromStdString(lost->reason));
        std::fprintf(stderr, "pallimor: the recording failed: %s\n", lost->reason.c_str());
    }
    if (callbacks_.onProjectsChanged) callbacks_.onProjectsChanged();
    emit takeEnded(description);
}

} // namespace App
