#include "Editor/TimelineEdits/AutoZoomTelemetryProblem.h"

#include "Editor/TimelineEdits/AutoZoomGenerator.h"
#include "Platform/files/CursorTelemetryFiles.h"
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
    return Platform::cursorTelemetryPath(screenVideo);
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
        telemetry.payload =
            std::make_shared<const Platform::CursorTelemetryPayload>(Platform::readCursorTelemetry(telemetry.file));
    } catch (const std::exception&) {
        telemetry.problem = AutoZoomTelemetryProblem::unreadable;
    }
    return telemetry;
}

QCoro::Task<AutoZoomTelemetry> AutoZoomTelemetry::prepareInPool(std::filesystem::path screenVideo, double duration,
                                                                TimelineZoomAnimationPreset preset) {
    auto job = [screenVideo, duration, preset] {
        AutoZoomTelemetry telemetry = read(screenVideo);
        if (!telemetry.problem) telemetry.generated = Generated{duration, preset, telemetry.zooms(duration, preset)};
        return telemetry;
    };
    auto preparing = Platform::runInPool(std::move(job));
    AutoZoomTelemetry telemetry = co_await std::move(preparing);
    co_return telemetry;
}

std::vector<TimelineZoomRegion> AutoZoomTelemetry::zooms(double duration, TimelineZoomAnimationPreset preset) const {
    if (problem) return {};
    // Exact equality: the length comes from the same recording's header both times.
    if (generated && generated->duration == duration && generated->preset == preset) return generated->regions;
    return AutoZoomGenerator::generate(*payload, duration, preset);
}

} // namespace Editor
