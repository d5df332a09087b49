#include "app/HeadlessReport.h"

#include <QString>

#include <cstdio>
#include <ctime>

namespace App {

using CaptureEngine::RecordingCoordinator;
using Outcome = RecordingCoordinator::Outcome;
using Recoverable = CaptureEngine::RecoveryService::RecoverableRecording;

namespace {
const std::string tag = "pallimor: ";
} // namespace

HeadlessReport HeadlessReport::forOutcome(const Outcome& outcome) {
    HeadlessReport report;
    if (auto* completed = outcome.as<Outcome::Completed>()) {
        report.status = success;
        report.describeArtifacts("recorded", completed->artifacts);
    } else if (auto* failed = outcome.as<Outcome::SessionFailed>()) {
        report.status = takeFailed;
        report.standardError.push_back(tag + "recording failed mid-capture: " + failed->reason);
        report.describeArtifacts("partial salvaged at", failed->salvaged);
    } else if (auto* refused = outcome.as<Outcome::FailedToStart>()) {
        report.status = couldNotStart;
        report.standardError.push_back(tag + "could not start recording: " + refused->reason);
    } else {
        report.status = success;
        report.standardError.push_back(tag + "recording discarded");
    }
    return report;
}

void HeadlessReport::describeArtifacts(const std::string& prefix, const CaptureEngine::RecordingArtifacts& artifacts) {
    standardOutput.push_back(tag + prefix + " " + artifacts.screenVideo.string());
    if (artifacts.facecam) {
        std::string line = tag + "facecam " + artifacts.facecam->string();
        if (artifacts.facecamOffsetMs) line += " (offset " + std::to_string(*artifacts.facecamOffsetMs) + " ms)";
        standardOutput.push_back(line);
    }
    if (artifacts.cursorTelemetry) {
        standardOutput.push_back(tag + "telemetry " + artifacts.cursorTelemetry->string());
        if (const auto& clicks = artifacts.clickDiagnostics) {
            std::string count = std::to_string(clicks->shortClicks);
            standardOutput.push_back(clicks->fromSystemEvents
                                         ? tag + "clicks from system events; " + count + " shorter than one sample gap"
                                         : tag + "clicks from button polling (fallback); " + count +
                                               " caught between samples");
        }
    }
    for (const std::string& warning : artifacts.warnings) standardError.push_back(tag + "warning: " + warning);
}

HeadlessReport HeadlessReport::forRecovery(const std::vector<Recoverable>& found) {
    HeadlessReport report;
    if (found.empty()) report.standardOutput.push_back(tag + "no orphaned recordings found");
    for (const Recoverable& recording : found) {
        std::string started = recording.startedAt ? " started " + dateDescription(*recording.startedAt) : "";
        std::string path = recording.screenVideo.string();
        if (auto* playable = std::get_if<Recoverable::Playable>(&recording.status)) {
            // Qt's own formatting: the C library's would follow LC_NUMERIC and could write "2,5".
            std::string seconds = QString::asprintf("%.1f", playable->duration).toStdString();
            report.standardOutput.push_back(tag + "recoverable " + path + started + " \u2014 playable, " + seconds +
                                            "s");
        } else {
            const auto& reason = std::get<Recoverable::Unsalvageable>(recording.status).reason;
            report.standardOutput.push_back(tag + "unrecoverable " + path + started + " \u2014 " + reason);
        }
    }
    return report;
}

void HeadlessReport::print() const {
    for (const std::string& line : standardError) std::fprintf(stderr, "%s\n", line.c_str());
    for (const std::string& line : standardOutput) std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
}

std::string HeadlessReport::dateDescription(Platform::Date date) {
    auto seconds = std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
    std::time_t time = std::time_t(seconds);
    std::tm parts{};
    if (!gmtime_r(&time, &parts)) return "";
    // Digits and separators only: no field here reads the locale.
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d +0000", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

} // namespace App
