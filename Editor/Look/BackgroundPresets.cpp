#include "Editor/Look/BackgroundPresets.h"

#include <string>
#include <utility>

namespace Editor::BackgroundPresets {
namespace {

GradientStop hexStop(const char* hex, double position, double alpha = 1.0) {
    return {SerializableColor::fromHex(hex, alpha), position};
}

GradientStop rgbStop(double red, double green, double blue, double position) {
    return {{red, green, blue, 1.0}, position};
}

GradientPreset linear(const char* id, double angle, std::vector<GradientStop> stops) {
    return {id, GradientKind::linear(angle), std::move(stops)};
}

GradientPreset radial(const char* id, double centerX, double centerY, std::vector<GradientStop> stops) {
    return {id, GradientKind::radial(centerX, centerY), std::move(stops)};
}

std::vector<GradientPreset> makeGradients() {
    return {
        linear("studio-blue", 135, {rgbStop(0.11, 0.17, 0.25, 0), rgbStop(0.03, 0.04, 0.06, 1)}),
        linear("studio-purple", 135, {rgbStop(0.12, 0.10, 0.19, 0), rgbStop(0.02, 0.03, 0.05, 1)}),
        linear("studio-green", 135, {rgbStop(0.10, 0.18, 0.14, 0), rgbStop(0.03, 0.04, 0.04, 1)}),
        linear("studio-amber", 135, {rgbStop(0.20, 0.18, 0.14, 0), rgbStop(0.05, 0.04, 0.04, 1)}),
        linear("sunrise", 111.6,
               {hexStop("#72A7E8", 0.094), hexStop("#FD8152", 0.439), hexStop("#FD8152", 0.548),
                hexStop("#F9CA56", 0.863)}),
        linear("fresh-grass", 120, {hexStop("#D4FC79", 0), hexStop("#96E6A1", 1)}),
        radial("magenta-burst", 0.032, 0.496, {hexStop("#500C8B", 0, 0.87), hexStop("#A10A90", 0.836, 0.72)}),
        linear("ocean-sand", 111.6, {hexStop("#003844", 0), hexStop("#A3D9B9", 0.515), hexStop("#E79406", 0.886)}),
        linear("warm-citrus", 107.7, {hexStop("#EBE62C", 0.084, 0.55), hexStop("#FC980F", 0.903)}),
        linear("spring-meadow", 91, {hexStop("#489A4E", 0.052), hexStop("#FBCE46", 0.959)}),
        radial("deep-teal", 0.1, 0.2, {hexStop("#02254E", 0), hexStop("#04387E", 0.197), hexStop("#55F5DD", 1)}),
        linear("midnight-cyan", 109.6, {hexStop("#0F0202", 0.112), hexStop("#24A3BE", 0.911)}),
        linear("peach-blue", 135, {hexStop("#FBC8B4", 0), hexStop("#2447B1", 1)}),
        linear("magenta-lime", 109.6, {hexStop("#F635A6", 0), hexStop("#36D860", 1)}),
        linear("red-green", 90, {hexStop("#FF0101", 0), hexStop("#4DFF01", 1)}),
        linear("crimson-violet", 315, {hexStop("#EC0101", 0), hexStop("#5044A9", 1)}),
        linear("blush", 45, {hexStop("#FF9A9E", 0), hexStop("#FAD0C4", 0.99), hexStop("#FAD0C4", 1)}),
        linear("lavender-rose", 0, {hexStop("#A18CD1", 0), hexStop("#FBC2EB", 1)}),
        linear("coral-spectrum", 90,
               {hexStop("#FF8177", 0), hexStop("#FF867A", 0), hexStop("#FF8C7F", 0.21), hexStop("#F99185", 0.52),
                hexStop("#CF556C", 0.78), hexStop("#B12A5B", 1)}),
        linear("mint-sky", 120, {hexStop("#84FAB0", 0), hexStop("#8FD3F4", 1)}),
        linear("ocean-current", 90, {hexStop("#4FACFE", 0), hexStop("#00F2FE", 1)}),
        linear("northern-lights", 0,
               {hexStop("#FCC5E4", 0), hexStop("#FDA34B", 0.15), hexStop("#FF7882", 0.35), hexStop("#C8699E", 0.52),
                hexStop("#7046AA", 0.71), hexStop("#0C1DB8", 0.87), hexStop("#020F75", 1)}),
        linear("raspberry-lemon", 90, {hexStop("#FA709A", 0), hexStop("#FEE140", 1)}),
        linear("deep-cosmos", 0, {hexStop("#30CFD0", 0), hexStop("#330867", 1)}),
        linear("candy-floss", 0, {hexStop("#C471F5", 0), hexStop("#FA71CD", 1)}),
        linear("salmon-stripe", 90,
               {hexStop("#F78CA0", 0), hexStop("#F9748F", 0.19), hexStop("#FD868C", 0.6), hexStop("#FE9A8B", 1)}),
        linear("denim-sky", 0, {hexStop("#48C6EF", 0), hexStop("#6F86D6", 1)}),
        linear("electric-blue", 90, {hexStop("#0ACFFE", 0), hexStop("#495AFF", 1)}),
    };
}

std::vector<WallpaperPreset> makeWallpapers() {
    std::vector<WallpaperPreset> result;
    for (int n = 1; n <= 18; ++n) {
        std::string number = std::to_string(n);
        result.push_back({"wallpaper-" + number, "Wallpaper " + number, "wallpaper" + number, "wallpaper" + number});
    }
    for (auto [id, label] : {std::pair{"cityscape", "Cityscape"}, std::pair{"farmvalley", "Farm Valley"},
                             std::pair{"mountaintrees", "Mountain Trees"}, std::pair{"brackenmoor", "Brackenmoor"},
                             std::pair{"levels", "Levels"}})
        result.push_back({id, label, id, id});
    return result;
}

} // namespace

const std::vector<GradientPreset>& gradients() {
    static const std::vector<GradientPreset> table = makeGradients();
    return table;
}

const std::vector<WallpaperPreset>& wallpapers() {
    static const std::vector<WallpaperPreset> table = makeWallpapers();
    return table;
}

const BackgroundStyle& defaultStyle() {
    static const BackgroundStyle style = BackgroundStyle::wallpaper(wallpapers().front());
    return style;
}

} // namespace Editor::BackgroundPresets
