#pragma once

namespace CaptureEngine {

// Counts live consumers and tells when the count leaves or reaches zero: the moments to start and to stop the
// shared camera session. Not locked: its owner serialises the calls.
struct RefCountEdge {
    int count = 0; // never negative

    // True on the rising edge (the count was 0).
    bool add() { return count++ == 0; }
    // True on the falling edge (the count became 0); at 0 nothing changes and no edge is reported.
    bool remove() {
        if (count == 0) return false;
        return --count == 0;
    }
};

} // namespace CaptureEngine
