#pragma once

// Where the facecam bubble sits on an output frame and how round it is. Top-left origin, y downwards. Stateless.

#include "Editor/Foundation/Geometry.h"
#include "Editor/Look/FacecamSettings.h"

namespace Editor::FacecamOverlayLayout {

// The bubble's square box on a frame of `renderSize`: side size % of the short side (at least 1), margin % of the
// short side from the anchor's edges (an unknown anchor counts as "bottom-right"), settings clamped first. The
// zero rectangle when the facecam is off or a side of the frame is not finite or not above 0.
Rect frame(Size renderSize, const FacecamSettings& settings);

// Half the shorter side of `rect` for a circle; otherwise the clamped corner radius, at most that half.
double cornerRadius(const Rect& rect, const FacecamSettings& settings);

} // namespace Editor::FacecamOverlayLayout
