#pragma once

#include "CaptureEngine/Coordinator/RecordingArtifacts.h"
#include "CaptureEngine/Coordinator/RecordingCoordinator.h"
#include "CaptureEngine/Movie/RecoveryService.h"
#include "Platform/foundation/Iso8601.h"

#include <string>
#include <vector>

namespace App {

// What the record and recover modes print, as lines without their newline; none depends on the locale.
struct HeadlessReport {
    std::vector<std::string> standardOutput;
    std::vector<std::string> standardError;
    int status = 0;

    // Exit statuses of the record and recover modes (sysexits: usage, software, no permission).
    static constexpr int success = 0;
    static constexpr int usageError = 64;
    static constexpr int takeFailed = 70;
    static constexpr int couldNotStart = 77;

    // How a take ended: the artifacts' lines on standard output, the reason and warnings on standard error.
    static HeadlessReport forOutcome(const CaptureEngine::RecordingCoordinator::Outcome& outcome);
    // One line per interrupted take, in the order given, or the line that there are none.
    static HeadlessReport forRecovery(const std::vector<CaptureEngine::RecoveryService::RecoverableRecording>& found);

    // Writes the lines, each with a newline, and flushes both streams.
    void print() const;

    // "2026-05-01 10:00:00 +0000": UTC, whole seconds.
    static std::string dateDescription(Platform::Date date);

private:
    // Every line goes in through these, escaped (printableText).
    void out(const std::string& line);
    void err(const std::string& line);
    void describeArtifacts(const std::string& prefix, const CaptureEngine::RecordingArtifacts& artifacts);
};

} // namespace App
