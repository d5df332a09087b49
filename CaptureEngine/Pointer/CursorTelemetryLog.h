#pragma once

// The raw records of one take's pointer telemetry and the rules that fill them: the recorder's state, without the
// threads. Not thread-safe: the recorder confines it to its queue; tests drive it directly with chosen times.
//
// The records go to disk as they come (CursorTelemetryRecords); memory keeps only the last ten seconds of samples,
// where a click event that comes in late is placed, so a take's telemetry costs the same memory at any length.
//
// Every time given in is a host-clock time; records keep recording times (host time minus the paused time so far,
// from the take's pause clock). While the take is paused nothing is recorded and presses are forgotten, but the
// button states are still followed, so a button held across a pause is not a new press afterwards.
//
// Clicks come either from click events or from polling. With events, a press is placed at the first sample taken
// after its time (2 ms after its stamp, which may be that much early): the next tick when no sample is that late yet.
// With polling, a press edge seen at a tick, or caught by the 4 ms poller between ticks, becomes a click at the tick.
// Every press is kept on its own until it leaves (PendingPresses): two presses of one button before a late sample are
// two clicks, each at its own sample. Click counts follow the system's double-click rule: the same button again within
// 0.5 s of the previous click of either button counts one more.
//
// A press on the program's own surfaces (its heads-up panel's Stop among them), or one the program's tray icon was
// activated after, is no click of the take: it is left out, and counts toward no later double click. Whether a press
// was on the surfaces is asked when the press is first seen (its event, or the look that finds the button down), while
// the screen is still as the press found it; the answer, which takes a few round trips to the X server, comes back
// later through `judged`, so sampling never waits for it. Clicks are recorded in the order of their presses.

#include "CaptureEngine/Foundation/PauseClock.h"
#include "CaptureEngine/Pointer/ClickDiagnostics.h"
#include "CaptureEngine/Pointer/ClickEvents.h"
#include "CaptureEngine/Pointer/CursorTelemetryRecords.h"
#include "CaptureEngine/Pointer/PendingPresses.h"
#include "Platform/foundation/CursorTelemetry.h"
#include "Platform/foundation/Geometry.h"
#include "Platform/foundation/MediaTime.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CaptureEngine {

struct CursorTelemetrySnapshot {
    Platform::Point location; // global top-left points
    bool leftDown = false;
    bool rightDown = false;

    bool operator==(const CursorTelemetrySnapshot&) const = default;
};

class CursorTelemetryLog {
public:
    using PointerSource = std::function<CursorTelemetrySnapshot()>;
    using LiveRegion = std::function<Platform::Rect()>;
    // A press as it is judged: its button, where the pointer was (global top-left points), and the host-clock span
    // it happened in: one instant for a press the server stamped, the time since the look before for one a look
    // found.
    struct Press {
        std::string button;
        Platform::Point location;
        Platform::MediaTime from;
        Platform::MediaTime to;
    };
    // Whether a press was on one of the program's own surfaces: a few round trips to the X server.
    using OwnPress = std::function<bool(const Press&)>;
    using TrayActivations = PendingPresses::TrayActivations;
    // What tells the program's own presses from the take's: either may be empty (nothing to look for).
    struct OwnPresses {
        OwnPress onSurfaces;
        TrayActivations trayActivations;
    };
    using PressId = PendingPresses::Id;
    // Asks whether a press was on one of the program's own surfaces, on the log's thread when the press is first
    // seen; the answer comes back through `judged`, at once or later.
    using AskOwnPress = std::function<void(PressId, const Press&)>;

    using RawSample = CursorTelemetryRecords::Sample;
    using RawClick = CursorTelemetryRecords::Click;

    // How many of the latest samples stay in memory: ten seconds' worth, far longer than a click event can be late.
    static constexpr std::size_t recentSamples = 600;

    // `liveRegion` may be empty (the region never moves); `pauseClock` may be null (no pauses). The records are
    // kept in `recordsFolder` (empty: the temporary folder).
    CursorTelemetryLog(Platform::Rect region, LiveRegion liveRegion, PointerSource source,
                       std::shared_ptr<PauseClock> pauseClock, std::filesystem::path recordsFolder = {});

    void setClicksFromEvents(bool fromEvents) { clicksFromEvents_ = fromEvents; }
    bool clicksFromEvents() const { return clicksFromEvents_; }
    // Before the first sample. Without `ask` no press is on the program's surfaces; without `trayActivations` no
    // press is the tray icon's.
    void askOwnPresses(AskOwnPress ask, TrayActivations trayActivations);

    // One sample at host time `hostTime` (60 times a second).
    void tick(Platform::MediaTime hostTime);
    // One look at the buttons between ticks (every 4 ms, polling mode only).
    void pollButtons(Platform::MediaTime hostTime);
    // Ignored unless clicks come from events.
    void handleClickEvent(const ClickEvent& event);
    // The answer to the question `ask` was asked for press `id`.
    void judged(PressId id, bool own);
    // At the take's end, once every answer has come: each press placed so far leaves, as a click unless it is known
    // to be the program's; a press no sample placed is none.
    void settle();

    ClickDiagnostics clickDiagnostics() const { return {clicksFromEvents_, caughtBetweenSamples_}; }
    const Platform::Rect& region() const { return region_; }
    const CursorTelemetryRecords& records() const { return records_; }
    // Every record so far, read back (a short take's, or a test's). Throws Platform::FileError.
    std::vector<RawSample> rawSamples() const;
    std::vector<RawClick> rawClicks() const;
    // Records held in memory: the recent samples and the records waiting for their batch to be written.
    std::size_t recordsInMemory() const { return recent_.size() + records_.pendingCount(); }

    // The file's content for a movie whose first frame is at recording time `videoStart`: records before it (or
    // all, when it is invalid) are left out; positions follow the region where it was at each record.
    static Platform::CursorTelemetryPayload payload(Platform::Rect region, const std::vector<RawSample>& samples,
                                                    const std::vector<RawClick>& clicks,
                                                    Platform::MediaTime videoStart);
    // The same content for every record so far, whole in memory (a short take's, or a test's).
    Platform::CursorTelemetryPayload payload(Platform::MediaTime videoStart) const;
    // The same content written to the file at `path` a record at a time, with `writeCursorTelemetry`'s care.
    // Throws Platform::FileError, and std::runtime_error when records were lost during the take.
    void writeFile(Platform::MediaTime videoStart, const std::filesystem::path& path) const;

private:
    // nullopt while paused.
    std::optional<Platform::MediaTime> recordingTime(Platform::MediaTime hostTime) const;
    void followButtons(const CursorTelemetrySnapshot& snapshot);
    // The presses a look at `hostTime` finds (each happened since the look before), placed at `placed` or at the next
    // tick; none of them a click while `paused`.
    void findPresses(const CursorTelemetrySnapshot& snapshot, Platform::MediaTime hostTime,
                     const std::optional<RawSample>& placed, bool paused);
    // A new press: kept, and asked about when it is to be a click.
    void addPress(const Press& press, std::optional<RawSample> placed, bool ignored);
    // Presses of buttons up in `snapshot` were released by `hostTime`.
    void followReleases(const CursorTelemetrySnapshot& snapshot, Platform::MediaTime hostTime);
    // The presses that can leave now do, the clicks among them recorded.
    void emitClicks(bool ending = false);
    void emitClick(const std::string& button, Platform::MediaTime time, Platform::Point location,
                   Platform::Rect region);
    void handlePress(const ClickEvent& event);
    // The earliest of the recent samples at or after recording time `time`, when one is that late.
    std::optional<RawSample> sampleFrom(Platform::MediaTime time) const;

    Platform::Rect region_;
    LiveRegion liveRegion_;
    PointerSource source_;
    std::shared_ptr<PauseClock> pauseClock_;
    AskOwnPress ask_;
    TrayActivations trayActivations_;

    CursorTelemetryRecords records_;
    std::deque<RawSample> recent_; // the latest samples, at most `recentSamples`
    bool previousLeft_ = false;
    bool previousRight_ = false;
    std::optional<Platform::MediaTime> lastLook_; // host time of the latest tick or poll
    // Polling: a press the poller caught since the last tick, for the short-click count.
    bool polledLeftPress_ = false;
    bool polledRightPress_ = false;
    int caughtBetweenSamples_ = 0;
    bool clicksFromEvents_ = false;
    PendingPresses pending_;
    std::map<std::string, Platform::MediaTime> pressStarts_;
    struct LastClick {
        std::string button;
        Platform::MediaTime time;
        int64_t count = 0;
    };
    std::optional<LastClick> lastClick_;
};

} // namespace CaptureEngine
