#pragma once

// The fixed tables of gradient and wallpaper backgrounds and the default background. Each table is built once,
// on first use (thread-safe), and never changes afterwards.

#include "Editor/Look/BackgroundStyle.h"

#include <vector>

namespace Editor::BackgroundPresets {

// The 28 gradients in the order the editor offers them; ids are unique.
const std::vector<GradientPreset>& gradients();
// The 23 wallpapers ("wallpaper-1" … "wallpaper-18", then five named ones); never empty.
const std::vector<WallpaperPreset>& wallpapers();
// The wallpaper background of the first wallpaper, "wallpaper-1".
const BackgroundStyle& defaultStyle();

} // namespace Editor::BackgroundPresets
