#include "Editor/EditorCoordinator.h"

#include "Editor/Look/BackgroundPresets.h"

#include <algorithm>

namespace Editor {

namespace {

const GradientPreset* gradientNamed(const std::string& name) {
    const auto& gradients = BackgroundPresets::gradients();
    auto found =
        std::find_if(gradients.begin(), gradients.end(), [&](const auto& preset) { return preset.id == name; });
    return found == gradients.end() ? nullptr : &*found;
}

constexpr const char* noBackground = "none";

} // namespace

std::vector<std::string> EditorCoordinator::backgroundNames() {
    std::vector<std::string> names;
    for (const auto& preset : BackgroundPresets::gradients()) names.push_back(preset.id);
    names.emplace_back(noBackground);
    return names;
}

std::optional<EditorCoordinator::BackgroundSwatch> EditorCoordinator::backgroundSwatch(const std::string& name) {
    const auto* preset = gradientNamed(name);
    if (!preset) return std::nullopt;
    const Rect unit{0, 0, 1, 1};
    auto [start, end] = preset->endpoints(unit);
    auto stops = preset->stops;
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.position < b.position; });

    BackgroundSwatch swatch;
    for (const auto& stop : stops)
        swatch.stops.push_back({stop.color.red, stop.color.green, stop.color.blue, stop.color.alpha, stop.position});
    // A swatch is painted in view coordinates, whose y runs opposite to that of the preset's endpoints.
    swatch.start = {start.x, 1 - start.y};
    swatch.end = {end.x, 1 - end.y};
    swatch.isRadial = std::holds_alternative<GradientKind::Radial>(preset->kind.value);
    swatch.radius = swatch.isRadial ? preset->radialRadius(unit) : 0;
    return swatch;
}

void EditorCoordinator::applyBackground(const std::string& name) {
    if (name == noBackground) {
        background_.reset();
        return;
    }
    const auto* preset = gradientNamed(name);
    if (!preset) throw EditorError::unknownBackground(name, backgroundNames());
    background_ = BackgroundStyle::gradient(*preset);
}

} // namespace Editor
