#include "Editor/TimelineEdits/AutoZoomTelemetryProblem.h"

#include "Platform/foundation/Async.h"

#include <exception>
#include <system_error>

namespace Editor {

const std::string& message(AutoZoomTelemetryProblem problem) {
    static const std::string missing =
        "This recording has no pointer track, so auto-zoom can't find moments. Add zooms by hand.";
    static const std::string unreadable =
        "This recording's pointer track couldn't be read, so auto-zoom can't find moments. Add zooms by hand.";
    return problem == AutoZoomTelemetryProblem::missing ? missing : unreadable;
}

std::filesystem::path AutoZoomTelemetry::fileOf(const std::filesystem::path& screenVideo) {
    std::filesystem::path file = screenVideo;
    file.replace_extension("cursor.json");
    return file;
}

AutoZoomTelemetry AutoZoomTelemetry::read(const std::filesystem::path& screenVideo) {
    AutoZoomTelemetry telemetry;
    telemetry.file = fileOf(screenVideo);
    std::error_code error;
    if (!std::filesystem::exists(telemetry.file, error)) {
        telemetry.problem = AutoZoomTelemetryProblem::missing;
        return telemetry;
    }
    try {
        telemetry.payload = CursorTelemetryPayload::readFile(telemetry.file);
    } catch (const std::exception&) {
        telemetry.problem = AutoZoomTelemetryProblem::unreadable;
    }
    return telemetry;
}

QCoro::Task<AutoZoomTelemetry> AutoZoomTelemetry::readInPool(std::filesystem::path screenVideo) {
    auto job = [screenVideo] { return read(screenVideo); };
    auto reading = Platform::runInPool(std::move(job));
    co_return co_await std::move(reading);
}

} // namespace Editor
