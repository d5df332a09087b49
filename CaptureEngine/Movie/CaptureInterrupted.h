#pragma once

// What the capture engine knows when the system ends a take by itself: why (`FailureCause`, decided by
// `DiskPressure` from the free space of the take's volume) and what was saved (`CaptureInterruptedModel`, the
// content of the panel that tells the user).

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace CaptureEngine {

enum class FailureCause { diskSpace, unknown };

// "diskSpace" or "unknown", the case's name.
std::string failureCauseName(FailureCause cause);

struct DiskPressure {
    static constexpr int64_t floorBytes = 2'000'000'000;
    static constexpr int64_t marginBytes = 500'000'000;

    // Free bytes of the volume of `at`, measured at its nearest existing ancestor (a take's folder may not exist
    // yet); nullopt when the volume cannot be queried. Blocks briefly; any thread.
    static std::optional<int64_t> availableBytes(const std::filesystem::path& at);

    // `diskSpace` at or below the floor plus the margin (zero and negative counts included); `unknown` above it
    // or when the free space could not be read.
    static FailureCause classify(std::optional<int64_t> freeBytes);
};

// A snapshot of one interrupted take, made once and never updated; a plain value, free to cross threads.
struct CaptureInterruptedModel {
    FailureCause cause = FailureCause::unknown;
    double duration = 0;              // seconds of the salvaged screen video; 0 when it cannot be measured
    std::optional<int64_t> sizeBytes; // size of the salvaged file; absent when it cannot be read
    std::optional<std::string> lowDiskFreeDescription; // free space already formatted; absent: no low-disk line

    // Measures the salvaged screen video on a pool thread and resumes on the caller's thread. Never throws: a file
    // that cannot be opened gives a duration of 0, one whose size cannot be read gives no size.
    static QCoro::Task<CaptureInterruptedModel> make(FailureCause cause, std::filesystem::path screenVideo,
                                                     std::optional<std::string> lowDiskFreeDescription);

    std::string eyebrow() const;
    std::string headline() const;
    std::string body() const;
    std::string reassurance() const;
    // "m:ss" of the duration rounded to whole seconds, halves up ("1:00" for 59.5 s, "62:05" for 3,725 s).
    std::string clock() const;
    std::string savedUpToLabel() const;
    // "1 min 15 sec", then " · " and the file size when it is known.
    std::string metaLine() const;
    bool showsLowDisk() const { return lowDiskFreeDescription.has_value(); }
    std::optional<std::string> lowDiskLine() const;

    bool operator==(const CaptureInterruptedModel&) const = default;
};

} // namespace CaptureEngine
