#include "CaptureEngine/Movie/CaptureInterrupted.h"

#include "Platform/files/VolumeSpace.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/TextFormat.h"
#include "Platform/media/decoding/MediaProbe.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <system_error>

namespace CaptureEngine {
namespace {

struct MinutesAndSeconds {
    int64_t minutes = 0;
    int64_t seconds = 0;
};

// Whole seconds, halves away from zero. The model's own `make` never gives anything but a finite, non-negative
// duration; a hand-made model with a negative or NaN one shows 0, and one beyond 64 bits is clamped.
MinutesAndSeconds wholeMinutesAndSeconds(double duration) {
    int64_t total = 0;
    if (duration >= 9.2e18) {
        total = INT64_MAX;
    } else if (duration > 0) {
        total = int64_t(std::round(duration));
    }
    return {total / 60, total % 60};
}

struct Measurements {
    double duration = 0;
    std::optional<int64_t> sizeBytes;
};

Measurements measure(const std::filesystem::path& screenVideo) {
    Measurements measured;
    auto seconds = Platform::probeDurationSeconds(screenVideo);
    if (seconds && *seconds > 0 && std::isfinite(*seconds)) measured.duration = *seconds;
    std::error_code error;
    auto size = std::filesystem::file_size(screenVideo, error);
    if (!error && size <= uintmax_t(INT64_MAX)) measured.sizeBytes = int64_t(size);
    return measured;
}

} // namespace

std::string failureCauseName(FailureCause cause) { return cause == FailureCause::diskSpace ? "diskSpace" : "unknown"; }

std::optional<int64_t> DiskPressure::availableBytes(const std::filesystem::path& at) {
    return Platform::VolumeSpace::availableBytes(at);
}

FailureCause DiskPressure::classify(std::optional<int64_t> freeBytes) {
    if (!freeBytes || *freeBytes > floorBytes + marginBytes) return FailureCause::unknown;
    return FailureCause::diskSpace;
}

QCoro::Task<CaptureInterruptedModel> CaptureInterruptedModel::make(FailureCause cause,
                                                                   std::filesystem::path screenVideo,
                                                                   std::optional<std::string> lowDiskFreeDescription) {
    // Named, not a temporary inside the co_await: g++ 12 destroys such a temporary twice.
    auto job = [screenVideo] { return measure(screenVideo); };
    Measurements measured = co_await Platform::runInPool(std::move(job));
    co_return CaptureInterruptedModel{cause, measured.duration, measured.sizeBytes, std::move(lowDiskFreeDescription)};
}

std::string CaptureInterruptedModel::eyebrow() const { return "CAUGHT & SAVED"; }

std::string CaptureInterruptedModel::headline() const {
    if (cause == FailureCause::diskSpace) return "Recording stopped \u2014 the system reclaimed disk space";
    return "Recording stopped unexpectedly";
}

std::string CaptureInterruptedModel::body() const {
    if (cause == FailureCause::diskSpace)
        return "The system freed up storage while you were recording and ended the screen-capture session. "
               "That\u2019s out of our hands \u2014 but we saw it happen and wrote everything to disk immediately.";
    return "The screen-capture session ended before you stopped it. "
           "We saved what we captured \u2014 every frame up to that point is safe on disk.";
}

std::string CaptureInterruptedModel::reassurance() const { return "Every frame before the interruption is intact"; }

std::string CaptureInterruptedModel::clock() const {
    auto time = wholeMinutesAndSeconds(duration);
    return fmt::format("{}:{:02d}", time.minutes, time.seconds);
}

std::string CaptureInterruptedModel::savedUpToLabel() const { return "Saved everything up to " + clock(); }

std::string CaptureInterruptedModel::metaLine() const {
    auto time = wholeMinutesAndSeconds(duration);
    std::string line = fmt::format("{} min {:02d} sec", time.minutes, time.seconds);
    if (sizeBytes) line += " \u00b7 " + Platform::fileByteCount(*sizeBytes);
    return line;
}

std::optional<std::string> CaptureInterruptedModel::lowDiskLine() const {
    if (!lowDiskFreeDescription) return std::nullopt;
    return "You\u2019re at " + *lowDiskFreeDescription +
           " free. Clearing a little space keeps the system from interrupting future recordings.";
}

} // namespace CaptureEngine
