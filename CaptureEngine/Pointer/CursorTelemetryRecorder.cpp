#include "CaptureEngine/Pointer/CursorTelemetryRecorder.h"

#include "CaptureEngine/Foundation/CaptureLog.h"
#include "Platform/foundation/HostClock.h"
#include "Platform/x11/X11Connection.h"
#include "Platform/x11/X11Pointer.h"

#include <chrono>

namespace CaptureEngine {

using Platform::HostClock;
using Platform::MediaTime;

namespace {

// 1/60 s: the sample interval of the recorder, in whole nanoseconds (the timer keeps the phase, so the rounding
// does not accumulate).
constexpr std::chrono::nanoseconds tickPeriod(16'666'667);
constexpr std::chrono::milliseconds pollPeriod(4);

} // namespace

CursorTelemetryRecorder::CursorTelemetryRecorder(Platform::Rect region, LiveRegion liveRegion, PointerSource source,
                                                 std::shared_ptr<PauseClock> pauseClock,
                                                 std::shared_ptr<ClickEventSource> clickEvents,
                                                 std::filesystem::path recordsFolder, OwnPresses ownPresses)
    : region_(region), clickEvents_(std::move(clickEvents)) {
    if (!source) {
        if (!clickEvents_) clickEvents_ = std::make_shared<SystemClickEventSource>();
        source = systemPointerSource();
    }
    core_ = std::make_shared<Core>(CursorTelemetryLog(region, std::move(liveRegion), std::move(source),
                                                      std::move(pauseClock), std::move(recordsFolder)));
    askOwnPresses(std::move(ownPresses));
}

void CursorTelemetryRecorder::askOwnPresses(OwnPresses ownPresses) {
    CursorTelemetryLog::AskOwnPress ask;
    if (ownPresses.onSurfaces) {
        std::weak_ptr<Core> weakCore = core_;
        ask = [weakCore, onSurfaces = std::move(ownPresses.onSurfaces)](CursorTelemetryLog::PressId id,
                                                                        const CursorTelemetryLog::Press& press) {
            // Asked on the recorder's queue, which runs while the core lives, but not while it is torn down.
            auto core = weakCore.lock();
            if (!core) return;
            core->presses.async([weakCore, onSurfaces, id, press] {
                const bool own = onSurfaces(press);
                if (auto core = weakCore.lock()) {
                    CursorTelemetryLog* log = &core->log;
                    core->queue.async([log, id, own] { log->judged(id, own); });
                }
            });
        };
    }
    core_->log.askOwnPresses(std::move(ask), std::move(ownPresses.trayActivations));
}

CursorTelemetryRecorder::~CursorTelemetryRecorder() {
    if (started_) stop();
}

bool CursorTelemetryRecorder::startClickSource() {
    if (!clickEvents_) return false;
    std::weak_ptr<Core> weakCore = core_;
    return clickEvents_->start([weakCore](const ClickEvent& event) {
        auto core = weakCore.lock();
        if (!core) return;
        CursorTelemetryLog* log = &core->log;
        core->queue.async([log, event] { log->handleClickEvent(event); });
    });
}

void CursorTelemetryRecorder::start() {
    if (started_) return;
    started_ = true;
    const bool fromEvents = startClickSource();
    core_->queue.sync([&] { core_->log.setClicksFromEvents(fromEvents); });
    // Timer handlers live in the queue, which dies before the log, so they may point at it directly.
    CursorTelemetryLog* log = &core_->log;
    timer_ = core_->queue.startTimer(std::chrono::nanoseconds(0), tickPeriod, [log] { log->tick(HostClock::now()); });
    if (!fromEvents)
        buttonTimer_ = core_->queue.startTimer(std::chrono::nanoseconds(0), pollPeriod,
                                               [log] { log->pollButtons(HostClock::now()); });
}

void CursorTelemetryRecorder::stop() {
    if (!started_ || stopped_) return;
    stopped_ = true;
    if (clickEvents_) clickEvents_->stop();
    buttonTimer_.cancel();
    timer_.cancel();
    // Every press handled and asked about, then every answer given and taken back, then what is left settled.
    core_->queue.sync([] {});
    core_->presses.sync([] {});
    core_->queue.sync([this] { core_->log.settle(); });
}

ClickDiagnostics CursorTelemetryRecorder::clickDiagnostics() const {
    return core_->queue.sync([&] { return core_->log.clickDiagnostics(); });
}

Platform::CursorTelemetryPayload CursorTelemetryRecorder::payload(MediaTime videoStart) const {
    return core_->queue.sync([&] { return core_->log.payload(videoStart); });
}

void CursorTelemetryRecorder::writeFile(MediaTime videoStart, const std::filesystem::path& path) const {
    core_->queue.sync([&] { core_->log.writeFile(videoStart, path); });
}

CursorTelemetryRecorder::PointerSource CursorTelemetryRecorder::systemPointerSource() {
    // Opened once, on the first read (on the recorder's queue), so constructing a recorder never blocks on X.
    struct Reader {
        bool tried = false;
        std::unique_ptr<Platform::X11Pointer> pointer;
    };
    auto reader = std::make_shared<Reader>();
    return [reader]() -> Snapshot {
        if (!reader->tried) {
            reader->tried = true;
            try {
                reader->pointer = std::make_unique<Platform::X11Pointer>();
            } catch (const Platform::X11Error& error) {
                qCWarning(captureLog, "the take records no cursor positions: %s", error.what());
            }
        }
        if (!reader->pointer) return {};
        auto state = reader->pointer->query();
        if (!state) return {};
        return {state->location, state->leftDown, state->rightDown};
    };
}

} // namespace CaptureEngine
