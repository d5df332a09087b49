#pragma once

// How the recorded pointer is drawn over the video. Stored values are carried as written; every consumer that
// draws or edits the overlay takes `clamped()` first.

#include "Editor/Look/CursorOverlayEffects.h"
#include "Platform/foundation/Json.h"

#include <string>

namespace Editor {

struct CursorOverlaySettings {
    bool isVisible = true;
    bool loops = false;     // the loops flag of the cursor track's look-ups
    double size = 1;        // scale of the glyph; 1 is the style's own size
    double smoothing = 0.4; // strength of the pointer path smoothing
    std::string styleID = "system.white";
    CursorClickEffect clickEffect = CursorClickEffect::subtleRing;
    CursorIdleBehavior idleBehavior = CursorIdleBehavior::alwaysVisible;
    CursorMotionEffect motionEffect = CursorMotionEffect::none;

    // The defaults above, clamped; built once.
    static const CursorOverlaySettings& defaultSettings();
    // The defaults with the overlay switched off; built once.
    static const CursorOverlaySettings& hidden();

    // size 1 … 8, smoothing 0 … 2 (NaN gives the lower bound), a style id the cursor style registry does not
    // know replaced by "system.white"; the rest copied.
    CursorOverlaySettings clamped() const;

    // Lenient: absent keys take the defaults, and an absent, unknown or mistyped effect leaves its default; a
    // wrong type under "styleID", "isVisible", "loops", "size" or "smoothing" throws. The result is clamped.
    static CursorOverlaySettings fromJson(const Platform::JsonReader& reader);
    // All eight keys, as held (no correction).
    Platform::json toJson() const;

    bool operator==(const CursorOverlaySettings&) const = default;
};

} // namespace Editor
