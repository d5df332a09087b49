#include "Editor/Look/BackgroundStyle.h"

#include "Editor/Foundation/BoundedElements.h"
#include "Editor/Foundation/JsonCases.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace Editor {

using Platform::json;
using Platform::JsonReader;

GradientKind GradientKind::fromJson(const JsonReader& reader) {
    auto [name, payload] = readSingleCase(reader, {"linear", "radial"});
    if (name == "linear") return linear(payload.number("angleDegrees"));
    return radial(payload.number("centerX"), payload.number("centerY"));
}

json GradientKind::toJson() const {
    if (auto* linear = std::get_if<Linear>(&value))
        return caseObject("linear", json{{"angleDegrees", linear->angleDegrees}});
    const auto& radial = std::get<Radial>(value);
    return caseObject("radial", json{{"centerX", radial.centerX}, {"centerY", radial.centerY}});
}

GradientStop GradientStop::fromJson(const JsonReader& reader) {
    return {SerializableColor::fromJson(reader.at("color")), reader.number("position")};
}

json GradientStop::toJson() const { return {{"color", color.toJson()}, {"position", position}}; }

std::pair<Point, Point> GradientPreset::endpoints(const Rect& rect) const {
    Rect r = rect.standardized();
    if (auto* radial = std::get_if<GradientKind::Radial>(&kind.value)) {
        Point centre{r.x + r.width * radial->centerX, r.y + r.height * radial->centerY};
        return {centre, centre};
    }
    double t = std::get<GradientKind::Linear>(kind.value).angleDegrees * std::numbers::pi / 180.0;
    double s = std::sin(t);
    double c = std::cos(t);
    return {{r.x + r.width * (0.5 - 0.5 * s), r.y + r.height * (0.5 + 0.5 * c)},
            {r.x + r.width * (0.5 + 0.5 * s), r.y + r.height * (0.5 - 0.5 * c)}};
}

double GradientPreset::radialRadius(const Rect& rect) const {
    if (!std::holds_alternative<GradientKind::Radial>(kind.value)) return 0;
    Point centre = endpoints(rect).first;
    Rect r = rect.standardized();
    double farthest = 0;
    for (Point corner :
         {Point{r.minX(), r.minY()}, Point{r.maxX(), r.minY()}, Point{r.minX(), r.maxY()}, Point{r.maxX(), r.maxY()}})
        farthest = std::max(farthest, std::hypot(corner.x - centre.x, corner.y - centre.y));
    return farthest;
}

GradientPreset GradientPreset::fromJson(const JsonReader& reader) {
    // The gradients offered have a handful of stops each, and every frame's backdrop is drawn through all of them.
    constexpr std::size_t mostStops = 64;
    GradientPreset preset{reader.string("id"), GradientKind::fromJson(reader.at("kind")), {}};
    for (const auto& stop : boundedElements(reader.at("stops"), mostStops))
        preset.stops.push_back(GradientStop::fromJson(stop));
    return preset;
}

json GradientPreset::toJson() const {
    json stopsJson = json::array();
    for (const auto& stop : stops) stopsJson.push_back(stop.toJson());
    return {{"id", id}, {"kind", kind.toJson()}, {"stops", std::move(stopsJson)}};
}

WallpaperPreset WallpaperPreset::fromJson(const JsonReader& reader) {
    return {reader.string("id"), reader.string("label"), reader.string("fullAssetName"),
            reader.string("thumbAssetName")};
}

json WallpaperPreset::toJson() const {
    return {{"id", id}, {"label", label}, {"fullAssetName", fullAssetName}, {"thumbAssetName", thumbAssetName}};
}

BackgroundStyle BackgroundStyle::fromJson(const JsonReader& reader) {
    auto [name, payload] = readSingleCase(reader, {"transparent", "solid", "gradient", "wallpaper"});
    if (name == "transparent") {
        if (!payload.isObject()) payload.fail(Platform::JsonError::Kind::wrongType, "expected an object");
        return transparent();
    }
    JsonReader value = payload.at("_0");
    if (name == "solid") return solid(SerializableColor::fromJson(value));
    if (name == "gradient") return gradient(GradientPreset::fromJson(value));
    return wallpaper(WallpaperPreset::fromJson(value));
}

json BackgroundStyle::toJson() const {
    return std::visit(
        [](const auto& payload) -> json {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, Transparent>)
                return caseObject("transparent", json::object());
            else if constexpr (std::is_same_v<T, SerializableColor>)
                return caseObject("solid", unnamedPayload(payload.toJson()));
            else if constexpr (std::is_same_v<T, GradientPreset>)
                return caseObject("gradient", unnamedPayload(payload.toJson()));
            else
                return caseObject("wallpaper", unnamedPayload(payload.toJson()));
        },
        value);
}

} // namespace Editor
