#pragma once

// Whether a compositing manager blends the X screen's windows: one owns the `_NET_WM_CM_S<screen>` selection. Without
// one, the transparent pixels of a window with an alpha channel show black, so a translucent overlay must cut
// itself to its opaque shape.
//
// Threads: one round trip over the shared connection; safe from any thread.

namespace Platform {

// False also when there is no X display.
bool x11CompositingManagerRuns();

} // namespace Platform
