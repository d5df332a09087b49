#pragma once

// The presses a take has seen and not yet turned into clicks or left out, in the order they came. Each is kept on its
// own, with its own time, so two presses of one button before a late sample are two clicks, however late.
//
// A press leaves, in order, once it is placed at a sample and it is known whether it was on the program's own
// surfaces (an answer that may come after later samples and later presses). It leaves as no click when it was on
// them, or when the program's tray icon was activated after it, and as a click otherwise.
//
// The tray: a desktop's tray that draws the icon itself (a StatusNotifier host) shows no window of the program where
// the icon is pressed and tells no place; it tells the program of the click only by activating the icon after the
// release. An activation belongs to the latest press before it, when it comes within `activationSpan` of that press's
// release. A press that could still be the icon's waits: until another press follows it, until its release is that
// long past, or until the take ends.
//
// Not thread-safe: the telemetry log confines it to the recorder's queue.

#include "CaptureEngine/Pointer/CursorTelemetryRecords.h"
#include "Platform/foundation/MediaTime.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace CaptureEngine {

class PendingPresses {
public:
    using Id = uint64_t;
    using Sample = CursorTelemetryRecords::Sample;
    // The host-clock times the tray icon was activated, the latest last.
    using TrayActivations = std::function<std::vector<Platform::MediaTime>()>;

    // How long after a press's release the tray's activation may come and still be that press's: the tray hears the
    // release, calls the program over the session bus, and the program's main thread notes it, each at once on an
    // idle desktop and within a second on a loaded one.
    static const Platform::MediaTime activationSpan;

    struct Press {
        Id id = 0;
        std::string button;
        // The host-clock span the press happened in: one instant for a press the server stamped, the time since
        // the look before for one a look found.
        Platform::MediaTime from;
        Platform::MediaTime to;
        std::optional<Sample> placed;
        // Not to be a click whatever the answers say: it came while the take was paused, or was never placed before
        // one. Kept until the presses before it have left, since an activation after it is not theirs.
        bool ignored = false;
        std::optional<bool> own; // on the program's own surfaces; unknown until answered
        std::optional<Platform::MediaTime> released;
    };

    // A new press, the latest; answered at once as not on the program's surfaces when nothing will answer it.
    Id add(std::string button, Platform::MediaTime from, Platform::MediaTime to, std::optional<Sample> placed,
           bool ignored, bool answered);
    // Whether press `id` was on the program's own surfaces. An id that has left is ignored.
    void answer(Id id, bool own);
    // Places each press not yet placed at `sample`.
    void place(const Sample& sample);
    // Each press not yet placed will not be one: the take paused before a sample placed it.
    void ignoreUnplaced();
    // `button` is up at host time `hostTime`: presses of it before then, not yet released, were released then.
    void released(const std::string& button, Platform::MediaTime hostTime);

    // The presses that leave now as clicks, in order; those that leave as none are dropped on the way. `now` is the
    // host time of the latest look; `activations` is read only when a press could be the icon's, and may be empty
    // (no tray is told of). At the take's end (`ending`) every placed press leaves, one never answered as a click;
    // nothing waits for an activation still to come.
    std::vector<Press> takeClicks(Platform::MediaTime now, const TrayActivations& activations, bool ending);

    bool empty() const { return presses_.empty(); }

private:
    enum class Verdict { click, none, wait };
    // Whether the front press, placed and answered as not on the program's surfaces, was the tray icon's.
    Verdict trayVerdict(Platform::MediaTime now, const std::vector<Platform::MediaTime>& activations,
                        bool ending) const;

    std::deque<Press> presses_;
    Id nextId_ = 1;
};

} // namespace CaptureEngine
