#pragma once

// The three sizes of the facecam bubble: its diameter in points and its title in the size menu.

#include <array>
#include <string>

namespace App {

enum class FacecamBubbleSize { small, medium, large };

inline constexpr std::array<FacecamBubbleSize, 3> allFacecamBubbleSizes = {
    FacecamBubbleSize::small, FacecamBubbleSize::medium, FacecamBubbleSize::large};

// 64, 96 or 124 points.
int diameter(FacecamBubbleSize size);
// "Small · 64", "Medium · 96", "Large · 124" (a middle dot between spaces).
std::string menuTitle(FacecamBubbleSize size);

} // namespace App
