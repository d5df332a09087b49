#pragma once

// The pointer's position and the state of its left and right buttons, read with QueryPointer.

#include "Platform/foundation/Geometry.h"
#include "Platform/x11/Display.h"
#include "Platform/x11/X11Connection.h"

#include <memory>
#include <optional>
#include <string>

namespace Platform {

struct PointerState {
    // Global top-left points.
    Point location;
    bool leftDown = false;
    bool rightDown = false;

    bool operator==(const PointerState&) const = default;
};

// Owns its own connection, so a sampler reading it 60 times a second never waits behind another user's requests.
// The display layout (origin and scale) is read once at creation; make a new reader after the displays change.
class X11Pointer {
public:
    // Connects and reads the layout; blocks for a few round trips. Throws X11Error when no X server answers.
    explicit X11Pointer(const std::string& displayName = {});

    // One round trip. nullopt when the connection broke. Safe from any thread, though one sampler is the use.
    std::optional<PointerState> query() const;

    const DisplayLayout& layout() const { return layout_; }

private:
    std::unique_ptr<X11Connection> connection_;
    DisplayLayout layout_;
};

} // namespace Platform
