#include "CaptureEngine/Pointer/CursorTelemetryLog.h"

#include "CaptureEngine/Screen/WindowCapture.h"
#include "Platform/files/CursorTelemetryFiles.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace CaptureEngine {

using Platform::CursorTelemetryClick;
using Platform::CursorTelemetryFileWriter;
using Platform::CursorTelemetryPayload;
using Platform::CursorTelemetrySample;
using Platform::MediaTime;
using Platform::Point;
using Platform::Rect;

namespace {

const MediaTime sampleInterval(1, 60);
const MediaTime doubleClickInterval(1, 2);
// A server stamps a press with the millisecond it began in, read from a clock that may run up to a millisecond behind
// ours (a coarse one, a tick late): the press may have come this long after its stamp, and a sample taken sooner may
// show the pointer still on its way to it.
const MediaTime stampSpan(1, 500);

// Nearest integer, halves away from zero; what cannot be held becomes 0 or the nearest end of the range.
int64_t rounded(double value) {
    if (std::isnan(value)) return 0;
    constexpr double limit = 9.2e18;
    if (value >= limit) return std::numeric_limits<int64_t>::max();
    if (value <= -limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::round(value));
}

// Milliseconds from the movie's first frame at recording time `videoStart`; nullopt for records before it or when
// either time is not a number.
std::optional<int64_t> timestampFrom(MediaTime videoStart, MediaTime time) {
    const double seconds = (time - videoStart).seconds();
    if (!(seconds >= 0)) return std::nullopt;
    return rounded(seconds * 1000);
}

// The file's record of a raw record: its position in `region`'s points, following where the region was then.
std::optional<CursorTelemetrySample> fileRecord(const CursorTelemetryLog::RawSample& sample, Rect region,
                                                MediaTime videoStart) {
    const auto milliseconds = timestampFrom(videoStart, sample.time);
    if (!milliseconds) return std::nullopt;
    const Point where = WindowCaptureMapper::mapToPayload(sample.point, sample.region, region);
    return CursorTelemetrySample{rounded(where.x), rounded(where.y), *milliseconds, "arrow"};
}

std::optional<CursorTelemetryClick> fileRecord(const CursorTelemetryLog::RawClick& click, Rect region,
                                               MediaTime videoStart) {
    const auto milliseconds = timestampFrom(videoStart, click.time);
    if (!milliseconds) return std::nullopt;
    const Point where = WindowCaptureMapper::mapToPayload(click.point, click.region, region);
    return CursorTelemetryClick{rounded(where.x), rounded(where.y), *milliseconds, click.button, click.clickCount};
}

} // namespace

CursorTelemetryLog::CursorTelemetryLog(Rect region, LiveRegion liveRegion, PointerSource source,
                                       std::shared_ptr<PauseClock> pauseClock, std::filesystem::path recordsFolder)
    : region_(region), liveRegion_(std::move(liveRegion)), source_(std::move(source)),
      pauseClock_(std::move(pauseClock)), records_(std::move(recordsFolder)) {}

void CursorTelemetryLog::askOwnPresses(AskOwnPress ask, TrayActivations trayActivations) {
    ask_ = std::move(ask);
    trayActivations_ = std::move(trayActivations);
}

std::optional<MediaTime> CursorTelemetryLog::recordingTime(MediaTime hostTime) const {
    if (!pauseClock_) return hostTime;
    return pauseClock_->recordingTime(hostTime);
}

void CursorTelemetryLog::followButtons(const CursorTelemetrySnapshot& snapshot) {
    previousLeft_ = snapshot.leftDown;
    previousRight_ = snapshot.rightDown;
}

void CursorTelemetryLog::followReleases(const CursorTelemetrySnapshot& snapshot, MediaTime hostTime) {
    if (clicksFromEvents_) return; // the events tell each release
    if (!snapshot.leftDown) pending_.released("left", hostTime);
    if (!snapshot.rightDown) pending_.released("right", hostTime);
}

void CursorTelemetryLog::findPresses(const CursorTelemetrySnapshot& snapshot, MediaTime hostTime,
                                     const std::optional<RawSample>& placed, bool paused) {
    // A press during a pause is never a click, but is kept in its place among the presses: an activation of the tray
    // after it is not an earlier press's.
    const MediaTime from = lastLook_.value_or(hostTime);
    if (snapshot.leftDown && !previousLeft_) addPress({"left", snapshot.location, from, hostTime}, placed, paused);
    if (snapshot.rightDown && !previousRight_) addPress({"right", snapshot.location, from, hostTime}, placed, paused);
}

void CursorTelemetryLog::addPress(const Press& press, std::optional<RawSample> placed, bool ignored) {
    const bool asking = ask_ && !ignored;
    const PressId id = pending_.add(press.button, press.from, press.to, std::move(placed), ignored, !asking);
    if (asking) ask_(id, press);
}

void CursorTelemetryLog::tick(MediaTime hostTime) {
    const auto time = recordingTime(hostTime);
    const CursorTelemetrySnapshot snapshot = source_();
    followReleases(snapshot, hostTime);
    std::optional<RawSample> sample;
    if (time) {
        const Rect region = liveRegion_ ? liveRegion_() : region_;
        sample = RawSample{*time, snapshot.location, region};
        records_.append(*sample);
        recent_.push_back(*sample);
        if (recent_.size() > recentSamples) recent_.pop_front();
        pending_.place(*sample);
    } else {
        pending_.ignoreUnplaced();
    }
    if (!clicksFromEvents_) {
        // One count per tick even when both buttons were pressed and released since the last one.
        if (time && ((polledLeftPress_ && !snapshot.leftDown) || (polledRightPress_ && !snapshot.rightDown)))
            ++caughtBetweenSamples_;
        findPresses(snapshot, hostTime, sample, !time);
    }
    polledLeftPress_ = polledRightPress_ = false;
    followButtons(snapshot);
    lastLook_ = hostTime;
    emitClicks();
}

void CursorTelemetryLog::pollButtons(MediaTime hostTime) {
    const bool paused = !recordingTime(hostTime);
    const CursorTelemetrySnapshot snapshot = source_();
    followReleases(snapshot, hostTime);
    if (!paused) {
        polledLeftPress_ = polledLeftPress_ || (snapshot.leftDown && !previousLeft_);
        polledRightPress_ = polledRightPress_ || (snapshot.rightDown && !previousRight_);
    }
    findPresses(snapshot, hostTime, std::nullopt, paused);
    followButtons(snapshot);
    lastLook_ = hostTime;
}

void CursorTelemetryLog::handleClickEvent(const ClickEvent& event) {
    if (!clicksFromEvents_) return;
    if (event.kind == ClickEvent::Kind::down) {
        handlePress(event);
        return;
    }
    pending_.released(event.button, event.hostTime);
    auto press = pressStarts_.find(event.button);
    if (press == pressStarts_.end()) return; // its press came during a pause or before events started
    if (event.hostTime - press->second < sampleInterval) ++caughtBetweenSamples_;
    pressStarts_.erase(press);
}

void CursorTelemetryLog::handlePress(const ClickEvent& event) {
    const auto time = recordingTime(event.hostTime);
    Press press{event.button, {}, event.hostTime, event.hostTime};
    if (!time) {
        addPress(press, std::nullopt, true);
        return;
    }
    pressStarts_[event.button] = event.hostTime;
    // An event that came in after samples later than the press is placed at the earliest of them (of the recent ones:
    // an event is never seconds late); else the next tick places it.
    const std::optional<RawSample> placed = sampleFrom(*time + stampSpan);
    // Asked now rather than at the tick that places it: the pointer is still where it pressed, and a window the
    // press closes may still be on screen.
    if (ask_) press.location = placed ? placed->point : source_().location;
    addPress(press, placed, false);
    emitClicks();
}

std::optional<CursorTelemetryLog::RawSample> CursorTelemetryLog::sampleFrom(MediaTime time) const {
    if (recent_.empty() || recent_.back().time < time) return std::nullopt;
    size_t index = recent_.size() - 1;
    while (index > 0 && recent_[index - 1].time >= time) --index;
    return recent_[index];
}

void CursorTelemetryLog::judged(PressId id, bool own) {
    pending_.answer(id, own);
    emitClicks();
}

void CursorTelemetryLog::settle() { emitClicks(true); }

void CursorTelemetryLog::emitClicks(bool ending) {
    const MediaTime now = lastLook_.value_or(MediaTime::invalid());
    for (const auto& press : pending_.takeClicks(now, trayActivations_, ending))
        emitClick(press.button, press.placed->time, press.placed->point, press.placed->region);
}

void CursorTelemetryLog::emitClick(const std::string& button, MediaTime time, Point location, Rect region) {
    int64_t count = 1;
    if (lastClick_ && lastClick_->button == button && time - lastClick_->time < doubleClickInterval)
        count = lastClick_->count + 1;
    lastClick_ = LastClick{button, time, count};
    records_.append(RawClick{time, location, region, button, count});
}

std::vector<CursorTelemetryLog::RawSample> CursorTelemetryLog::rawSamples() const {
    std::vector<RawSample> samples;
    samples.reserve(std::size_t(records_.sampleCount()));
    records_.forEachSample([&](const RawSample& sample) { samples.push_back(sample); });
    return samples;
}

std::vector<CursorTelemetryLog::RawClick> CursorTelemetryLog::rawClicks() const {
    std::vector<RawClick> clicks;
    records_.forEachClick([&](const RawClick& click) { clicks.push_back(click); });
    return clicks;
}

CursorTelemetryPayload CursorTelemetryLog::payload(Rect region, const std::vector<RawSample>& samples,
                                                   const std::vector<RawClick>& clicks, MediaTime videoStart) {
    CursorTelemetryPayload payload;
    payload.width = rounded(region.width);
    payload.height = rounded(region.height);
    for (const auto& sample : samples)
        if (auto record = fileRecord(sample, region, videoStart)) payload.samples.push_back(std::move(*record));
    for (const auto& click : clicks)
        if (auto record = fileRecord(click, region, videoStart)) payload.clicks.push_back(std::move(*record));
    return payload;
}

CursorTelemetryPayload CursorTelemetryLog::payload(MediaTime videoStart) const {
    return payload(region_, rawSamples(), rawClicks(), videoStart);
}

void CursorTelemetryLog::writeFile(MediaTime videoStart, const std::filesystem::path& path) const {
    if (records_.error()) throw std::runtime_error(*records_.error());
    CursorTelemetryFileWriter file(path, rounded(region_.width), rounded(region_.height));
    records_.forEachSample([&](const RawSample& sample) {
        if (auto record = fileRecord(sample, region_, videoStart)) file.add(*record);
    });
    records_.forEachClick([&](const RawClick& click) {
        if (auto record = fileRecord(click, region_, videoStart)) file.add(*record);
    });
    file.commit();
}

} // namespace CaptureEngine
