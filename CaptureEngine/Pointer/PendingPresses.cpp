#include "CaptureEngine/Pointer/PendingPresses.h"

#include <algorithm>

namespace CaptureEngine {

using Platform::MediaTime;

const MediaTime PendingPresses::activationSpan(2, 1);

PendingPresses::Id PendingPresses::add(std::string button, MediaTime from, MediaTime to, std::optional<Sample> placed,
                                       bool ignored, bool answered) {
    Press& press = presses_.emplace_back();
    press.id = nextId_++;
    press.button = std::move(button);
    press.from = from;
    press.to = to;
    press.placed = placed;
    press.ignored = ignored;
    if (answered) press.own = false;
    return press.id;
}

void PendingPresses::answer(Id id, bool own) {
    auto press = std::find_if(presses_.begin(), presses_.end(), [id](const Press& kept) { return kept.id == id; });
    if (press != presses_.end()) press->own = own;
}

void PendingPresses::place(const Sample& sample) {
    for (Press& press : presses_)
        if (!press.placed && !press.ignored) press.placed = sample;
}

void PendingPresses::ignoreUnplaced() {
    for (Press& press : presses_)
        if (!press.placed) press.ignored = true;
}

void PendingPresses::released(const std::string& button, MediaTime hostTime) {
    for (Press& press : presses_)
        if (!press.released && press.button == button && press.to <= hostTime) press.released = hostTime;
}

std::vector<PendingPresses::Press> PendingPresses::takeClicks(MediaTime now, const TrayActivations& activations,
                                                              bool ending) {
    std::vector<Press> clicks;
    std::optional<std::vector<MediaTime>> known; // read once, when a press first needs it
    while (!presses_.empty()) {
        Press& front = presses_.front();
        const bool settled = front.ignored || (front.placed && front.own);
        if (!settled && !ending) break;
        if (front.ignored || !front.placed || front.own.value_or(false)) {
            presses_.pop_front();
            continue;
        }
        if (activations && !known) known = activations();
        const Verdict verdict = known ? trayVerdict(now, *known, ending) : Verdict::click;
        if (verdict == Verdict::wait) break;
        if (verdict == Verdict::click) clicks.push_back(std::move(front));
        presses_.pop_front();
    }
    return clicks;
}

PendingPresses::Verdict PendingPresses::trayVerdict(MediaTime now, const std::vector<MediaTime>& activations,
                                                    bool ending) const {
    const Press& press = presses_.front();
    // An activation at or after the next press belongs to that one, or to a later one.
    const std::optional<MediaTime> next = presses_.size() > 1 ? std::optional(presses_[1].from) : std::nullopt;
    const std::optional<MediaTime> last =
        press.released ? std::optional(*press.released + activationSpan) : std::nullopt;
    const bool activated = std::any_of(activations.begin(), activations.end(), [&](MediaTime at) {
        return at >= press.from && (!next || at < *next) && (!last || at <= *last);
    });
    if (activated) return Verdict::none;
    if (next || ending || (last && now > *last)) return Verdict::click;
    return Verdict::wait;
}

} // namespace CaptureEngine
