#pragma once

namespace Platform {

// Lets the calling thread yield to the rest of the system, as background work should: its nice value becomes 10
// (unless it is already lower in priority). It cannot be raised again without privileges, so call it only on a
// thread kept for such work. Never throws; a refusal leaves the priority as it was.
void lowerCurrentThreadPriority();

} // namespace Platform
