#pragma once

// What the compositor paints behind the padded video: nothing, a solid colour, a gradient or a wallpaper. A
// gradient or wallpaper background carries its whole preset, not a reference into the preset tables, so a stored
// project keeps its look when the tables change.

#include "Editor/Foundation/Geometry.h"
#include "Editor/Look/SerializableColor.h"
#include "Platform/foundation/Json.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Editor {

// Stored as {"linear": {"angleDegrees"}} or {"radial": {"centerX", "centerY"}}.
struct GradientKind {
    // The direction in degrees: 0 runs from the middle of the maximum-y edge to the minimum-y edge, 90 from the
    // minimum-x edge to the maximum-x edge.
    struct Linear {
        double angleDegrees = 0;
        bool operator==(const Linear&) const = default;
    };
    // The centre as fractions of the painted rectangle's width and height, from its minimum corner.
    struct Radial {
        double centerX = 0.5;
        double centerY = 0.5;
        bool operator==(const Radial&) const = default;
    };

    std::variant<Linear, Radial> value;

    static GradientKind linear(double angleDegrees) { return {Linear{angleDegrees}}; }
    static GradientKind radial(double centerX, double centerY) { return {Radial{centerX, centerY}}; }

    static GradientKind fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const GradientKind&) const = default;
};

struct GradientStop {
    SerializableColor color;
    double position = 0; // 0 at the gradient's start, 1 at its end

    static GradientStop fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const GradientStop&) const = default;
};

struct GradientPreset {
    std::string id;
    GradientKind kind;
    std::vector<GradientStop> stops; // in order; two stops may share a position

    // Start and end of the gradient line in `rect`; both are the centre for a radial gradient.
    std::pair<Point, Point> endpoints(const Rect& rect) const;
    // The distance from the centre to the farthest corner of `rect` for a radial gradient, 0 for a linear one.
    double radialRadius(const Rect& rect) const;

    static GradientPreset fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const GradientPreset&) const = default;
};

struct WallpaperPreset {
    std::string id;
    std::string label;
    std::string fullAssetName;
    std::string thumbAssetName;

    static WallpaperPreset fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const WallpaperPreset&) const = default;
};

// Stored as an object with one key naming the case: {"transparent": {}}, {"solid": {"_0": colour}},
// {"gradient": {"_0": preset}} or {"wallpaper": {"_0": preset}}.
struct BackgroundStyle {
    struct Transparent {
        bool operator==(const Transparent&) const = default;
    };

    std::variant<Transparent, SerializableColor, GradientPreset, WallpaperPreset> value;

    static BackgroundStyle transparent() { return {Transparent{}}; }
    static BackgroundStyle solid(SerializableColor color) { return {std::move(color)}; }
    static BackgroundStyle gradient(GradientPreset preset) { return {std::move(preset)}; }
    static BackgroundStyle wallpaper(WallpaperPreset preset) { return {std::move(preset)}; }

    // Throws JsonError; "Invalid number of keys found, expected one." when not exactly one case key is present.
    static BackgroundStyle fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const BackgroundStyle&) const = default;
};

} // namespace Editor
