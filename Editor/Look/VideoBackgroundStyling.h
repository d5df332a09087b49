#pragma once

// The look of the video as the compositor draws it: what lies behind it, the margin around it, its corners, its
// shadow and the coloured plate (inset) that may frame it. Ratios are fractions of the render size's short side;
// the shadow intensity is absolute (blur 38 × intensity pixels, drop 18 × intensity, alpha 0.55 × intensity).

#include "Editor/Foundation/Geometry.h"
#include "Editor/Look/BackgroundStyle.h"
#include "Editor/Look/SerializableColor.h"
#include "Editor/Look/VideoInsetBalance.h"

namespace Editor {

struct VideoInsetStyling {
    double amountRatio = 0; // the video keeps 1 − amount of the plate's width and height; 0 or less: no inset
    SerializableColor color{39 / 255.0, 111 / 255.0, 170 / 255.0, 1};
    double opacity = 1; // multiplies the colour's alpha
    VideoInsetBalance balance;

    // No inset, plate colour "#276FAA", opacity 1, centred; built once.
    static const VideoInsetStyling& none();

    bool operator==(const VideoInsetStyling&) const = default;
};

struct VideoBackgroundStyling {
    BackgroundStyle background = BackgroundStyle::transparent();
    double paddingRatio = 0;
    double borderRadiusRatio = 0;
    double shadowIntensity = 0;
    double backgroundBlurRatio = 0;
    VideoInsetStyling inset;

    // The plain look: transparent, no margin, square corners, no shadow, no blur, no inset; built once.
    static const VideoBackgroundStyling& none();

    bool operator==(const VideoBackgroundStyling&) const = default;
};

namespace VideoInsetGeometry {

// The rectangle left for the video inside the plate `plate`: (1 − amount) of its width and height, the amount
// held within 0 … 0.95 (NaN as 0) so the video keeps at least 5 %, placed by the balance (each held within 0 … 1)
// in the slack. The zero rectangle for a plate side that is not finite or not above 0. The rectangle and the
// balance are in the caller's axes: a caller whose y grows upwards passes (left, 1 − top).
Rect contentRect(const Rect& plate, double amountRatio, const VideoInsetBalance& balance);

} // namespace VideoInsetGeometry

} // namespace Editor
