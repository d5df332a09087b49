#include "CaptureEngine/Pointer/OwnSurfaces.h"

#include "Platform/x11/X11Windows.h"

#include <algorithm>

namespace CaptureEngine::OwnSurfaces {

using Platform::MediaTime;
using Platform::Point;

namespace {

// A server stamp is whole milliseconds, and a look at the pointer reads the clock before the server answers it: a
// received press is matched this much beyond the span a press was seen in.
const MediaTime stampSlack(1, 50);

bool onTopAt(Point location, std::vector<uint32_t> own, const std::function<std::vector<uint32_t>()>& ownNow) {
    if (ownNow) {
        const std::vector<uint32_t> now = ownNow();
        own.insert(own.end(), now.begin(), now.end());
    }
    if (own.empty()) return false;
    try {
        return Platform::X11Windows().pressedWindow(location, own).has_value();
    } catch (const Platform::X11Error&) {
        return false;
    }
}

bool received(const CursorTelemetryLog::Press& press, const std::function<std::vector<ReceivedPress>()>& presses) {
    if (!presses) return false;
    const std::vector<ReceivedPress> known = presses();
    return std::any_of(known.begin(), known.end(), [&press](const ReceivedPress& received) {
        return received.button == press.button && received.hostTime >= press.from - stampSlack &&
               received.hostTime <= press.to + stampSlack;
    });
}

} // namespace

CursorTelemetryLog::OwnPresses at(std::vector<uint32_t> windows, std::vector<Platform::Rect> areas,
                                  OwnSurfacesNow now) {
    CursorTelemetryLog::OwnPresses own{{}, std::move(now.trayActivations)};
    if (windows.empty() && areas.empty() && !now.windows && !now.presses) return own;
    own.onSurfaces = [windows = std::move(windows), areas = std::move(areas),
                      now = std::move(now)](const CursorTelemetryLog::Press& press) {
        if (std::any_of(areas.begin(), areas.end(),
                        [&press](const Platform::Rect& area) { return area.contains(press.location); }))
            return true;
        // The stacking first, the presses after: a press that has hidden its window by now (the panel's Stop) has
        // been handled by the program, so the list read after holds it. Read the other way round, a press handled
        // between the two reads would be in neither.
        return onTopAt(press.location, windows, now.windows) || received(press, now.presses);
    };
    return own;
}

} // namespace CaptureEngine::OwnSurfaces
