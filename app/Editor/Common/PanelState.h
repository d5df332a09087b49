#pragma once

#include <utility>

namespace App {

// Shows `next` in a panel that shows `shown`: nothing when they are equal, `inPlace` when only values changed (the
// panel keeps its widgets, and with them the focus, a pressed button and the scroll position), `rebuild` when its
// shape changed. `State` answers `sameShape(other)`.
template <typename State, typename InPlace, typename Rebuild>
void showPanelState(State& shown, State next, InPlace&& inPlace, Rebuild&& rebuild) {
    if (next == shown) return;
    const bool sameShape = next.sameShape(shown);
    shown = std::move(next);
    if (sameShape)
        inPlace();
    else
        rebuild();
}

} // namespace App
